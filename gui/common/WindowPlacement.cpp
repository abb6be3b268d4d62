#include "gui/common/WindowPlacement.h"

#include <algorithm>
#include <array>
#include <optional>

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

namespace {

// The first step: a place where the log window fits whole beside, below or
// above the main window as it stands.
bool FitsWhole(const QRect& available, const QRect& mainFrame, const QSize& frame, QRect& log, QRect& leastCover)
{
    const std::array<QRect, 4> places = {
        QRect(QPoint(mainFrame.right() + 1, mainFrame.top()), frame),
        QRect(QPoint(mainFrame.left() - frame.width(), mainFrame.top()), frame),
        QRect(QPoint(mainFrame.left(), mainFrame.bottom() + 1), frame),
        QRect(QPoint(mainFrame.left(), mainFrame.top() - frame.height()), frame),
    };
    // Beside or above and below, moved along the main window's edge as far
    // as the screen needs, so long as it still does not cover it.
    qint64 bestCover = -1;
    for (const QRect& place : places) {
        const QRect kept = KeptWithin(place, available);
        if (available.contains(place) || (available.contains(kept) && !kept.intersects(mainFrame))) {
            log = kept;
            return true;
        }
        const qint64 cover = Area(kept.intersected(mainFrame));
        if (bestCover < 0 || cover < bestCover) {
            leastCover = kept;
            bestCover = cover;
        }
    }
    return false;
}

enum class Side {
    Right,
    Left,
    Below,
    Above,
};

struct Candidate
{
    QRect log;
    QPoint mainFrame;
    int moved = 0;
};

// The second step for one side: the main window moved towards the far edge
// until the log window fits beside it or the main window meets the edge;
// the log window takes what room there is then.
Candidate MakeRoom(const QRect& available, const QRect& mainFrame, const QSize& frame, Side side)
{
    Candidate candidate;
    QRect main = mainFrame;
    QRect room;
    switch (side) {
    case Side::Right:
        main.moveLeft(
            std::max(available.left(), std::min(main.left(), available.right() + 1 - frame.width() - main.width())));
        room = QRect(QPoint(main.right() + 1, available.top()), available.bottomRight());
        break;
    case Side::Left:
        main.moveLeft(
            std::min(available.right() + 1 - main.width(), std::max(main.left(), available.left() + frame.width())));
        room = QRect(available.topLeft(), QPoint(main.left() - 1, available.bottom()));
        break;
    case Side::Below:
        main.moveTop(
            std::max(available.top(), std::min(main.top(), available.bottom() + 1 - frame.height() - main.height())));
        room = QRect(QPoint(available.left(), main.bottom() + 1), available.bottomRight());
        break;
    case Side::Above:
        main.moveTop(
            std::min(available.bottom() + 1 - main.height(), std::max(main.top(), available.top() + frame.height())));
        room = QRect(available.topLeft(), QPoint(available.right(), main.top() - 1));
        break;
    }
    const QSize size = frame.boundedTo(room.size().expandedTo(QSize(0, 0)));
    // Beside: level with the main window's top; above or below: with its left.
    const bool beside = side == Side::Right || side == Side::Left;
    const QPoint start = beside ? QPoint(room.left(), main.top()) : QPoint(main.left(), room.top());
    candidate.log = KeptWithin(QRect(start, size), room);
    candidate.mainFrame = main.topLeft();
    candidate.moved = (main.topLeft() - mainFrame.topLeft()).manhattanLength();
    return candidate;
}

}  // namespace

LogWindowPlacement ArrangeLogWindow(const QRect& available, const QRect& mainFrame, const QSize& frame,
                                    const QSize& minimum)
{
    QRect log;
    QRect leastCover;
    if (FitsWhole(available, mainFrame, frame, log, leastCover))
        return {log, mainFrame.topLeft()};

    // Moving the main window comes before making the log window smaller: a
    // log window of its opening size shows every column the run fills.
    std::optional<Candidate> best;
    for (const Side side : {Side::Right, Side::Left, Side::Below, Side::Above}) {
        const Candidate candidate = MakeRoom(available, mainFrame, frame, side);
        if (candidate.log.width() < minimum.width() || candidate.log.height() < minimum.height())
            continue;
        if (!best || Area(candidate.log) > Area(best->log) ||
            (Area(candidate.log) == Area(best->log) && candidate.moved < best->moved))
            best = candidate;
    }
    if (best)
        return {best->log, best->mainFrame};
    return {leastCover, mainFrame.topLeft()};
}
