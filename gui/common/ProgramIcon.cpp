/*
 * Returns the icon set by SetProgramIcon while it is not null, else one built once from embedded
 * PNGs of six sizes.
 */
#include "gui/common/ProgramIcon.h"

#include "res/EmbeddedResources.h"

#include <QImage>
#include <QPixmap>

#include <string>

namespace {

QIcon& Replacement()
{
    static QIcon icon;
    return icon;
}

QIcon BuiltInIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string name = "icons/fenrowtool-" + std::to_string(size) + ".png";
        const std::string_view bytes = fenrow::res::Find(name);
        QImage image;
        // A missing or undecodable size is skipped.
        if (!bytes.empty() &&
            image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG"))
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

QIcon ProgramIcon()
{
    if (!Replacement().isNull())
        return Replacement();
    // Built at the first call without a replacement, then kept.
    static const QIcon builtIn = BuiltInIcon();
    return builtIn;
}

void SetProgramIcon(const QIcon& icon)
{
    // Passing a null icon brings back the built-in one.
    Replacement() = icon;
}
