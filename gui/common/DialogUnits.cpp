#include "gui/common/DialogUnits.h"

#include <QFontMetricsF>
#include <QString>

#include <cmath>

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // The average width of the 52 Latin letters, as the original dialog
    // manager measures it; averageCharWidth() varies too much between fonts.
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double averageWidth = metrics.horizontalAdvance(letters) / letters.size();
    m_horizontal = averageWidth / 4.0;
    m_vertical = metrics.height() / 8.0;
}

int DialogUnits::x(int units) const
{
    return static_cast<int>(std::lround(units * m_horizontal));
}

int DialogUnits::y(int units) const
{
    return static_cast<int>(std::lround(units * m_vertical));
}

QRect DialogUnits::rect(int left, int top, int width, int height) const
{
    return QRect(x(left), y(top), x(width), y(height));
}

int DialogUnits::scaledWidth(int templatePixels) const
{
    return static_cast<int>(std::lround(templatePixels * m_horizontal / kTemplateHorizontal));
}
