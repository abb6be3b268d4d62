#include "gui/common/WindowPlacement.h"

#include <algorithm>
#include <array>

namespace {

// Moves a rectangle into the area, keeping its size; a rectangle larger than
// the area is aligned with the area's top-left corner.
QRect KeptWithin(QRect rect, const QRect& area)
{
    rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() + 1 - rect.width())));
    rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() + 1 - rect.height())));
    return rect;
}

qint64 Area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : static_cast<qint64>(rect.width()) * rect.height();
}

}  // namespace

QPoint MainWindowPosition(const QRect& available, const QSize& frame, int slot, int step)
{
    const QPoint centre = available.center();
    QRect rect(QPoint(), frame);
    if (available.width() >= 2 * frame.width()) {
        rect.moveCenter(QPoint(centre.x() - frame.width() / 2, centre.y()));
    } else if (available.height() >= 2 * frame.height()) {
        rect.moveCenter(QPoint(centre.x(), centre.y() - frame.height() / 2));
    } else {
        rect.moveCenter(centre);
    }
    const int offset = std::max(0, slot - 1) * step;
    rect.translate(offset, offset);
    return KeptWithin(rect, available).topLeft();
}

QPoint LogWindowPosition(const QRect& available, const QRect& mainFrame, const QSize& frame)
{
    const std::array<QRect, 4> places = {
        QRect(QPoint(mainFrame.right() + 1, mainFrame.top()), frame),
        QRect(QPoint(mainFrame.left() - frame.width(), mainFrame.top()), frame),
        QRect(QPoint(mainFrame.left(), mainFrame.bottom() + 1), frame),
        QRect(QPoint(mainFrame.left(), mainFrame.top() - frame.height()), frame),
    };
    // Beside or above and below, moved along the main window's edge as far
    // as the screen needs, so long as it still does not cover it.
    QRect best;
    qint64 bestCover = -1;
    for (const QRect& place : places) {
        const QRect kept = KeptWithin(place, available);
        if (available.contains(place) || (available.contains(kept) && !kept.intersects(mainFrame)))
            return kept.topLeft();
        const qint64 cover = Area(kept.intersected(mainFrame));
        if (bestCover < 0 || cover < bestCover) {
            best = kept;
            bestCover = cover;
        }
    }
    return best.topLeft();
}
