/*
 * Turns BMP resources into log icons, making every pixel of the key colour fully transparent.
 * MaskedBitmapImage does the decoding and masking, and LoadLogIcons calls it once per icon slot.
 */
#include "gui/log/LogIcons.h"

#include "res/EmbeddedResources.h"

#include <QPixmap>

namespace {

constexpr QRgb kTransparentKey = qRgb(255, 0, 255);

}  // namespace

QImage MaskedBitmapImage(std::string_view bmpBytes)
{
    QImage image;
    if (bmpBytes.empty() ||
        !image.loadFromData(reinterpret_cast<const uchar*>(bmpBytes.data()), static_cast<int>(bmpBytes.size()), "BMP"))
        return QImage();
    // Converting to ARGB32 lets each scan line be read as one QRgb per pixel and gives the image
    // an alpha channel to clear.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // OR-ing in a full alpha makes the test ignore the pixel's own alpha, so 0x00ff00ff
            // becomes 0xffff00ff and matches the key.
            if ((line[x] | 0xff000000u) == kTransparentKey)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

std::array<QIcon, 4> LoadLogIcons()
{
    // Index order of the log icon list: information, warning, error, question.
    static constexpr std::string_view names[] = {
        "bitmaps/log-information.bmp",
        "bitmaps/log-warning.bmp",
        "bitmaps/log-error.bmp",
        "bitmaps/log-question.bmp",
    };
    std::array<QIcon, 4> icons;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        // A failed lookup or decode gives a null image, and its slot keeps a null QIcon.
        const QImage image = MaskedBitmapImage(fenrow::res::Find(names[i]));
        if (!image.isNull())
            icons[i] = QIcon(QPixmap::fromImage(image));
    }
    return icons;
}
