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

private:
    double m_horizontal = 1.5;
    double m_vertical = 1.625;
};
