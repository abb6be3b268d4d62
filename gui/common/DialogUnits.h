#pragma once

#include <QFont>
#include <QRect>

// Places widgets from dialog-template geometry. A horizontal dialog unit is a
// quarter of the dialog font's average character width, a vertical one an
// eighth of its height, so windows keep the proportions of their templates
// whatever font the desktop uses.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont& font);

    int x(int units) const;
    int y(int units) const;
    QRect rect(int x, int y, int width, int height) const;
    // A width in pixels from a table made for the templates' own font (the
    // column widths), scaled by this font's horizontal unit against that
    // font's, so that a column keeps room for what it was sized to hold.
    int scaledWidth(int templatePixels) const;

    // The templates' font: an average character 6 pixels wide and 13 high.
    static constexpr double kTemplateHorizontal = 1.5;
    static constexpr double kTemplateVertical = 1.625;

private:
    double m_horizontal = kTemplateHorizontal;
    double m_vertical = kTemplateVertical;
};
