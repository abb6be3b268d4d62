#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the windows first appear. Sizes are frame sizes (with the window
// manager's decoration); positions are the frame's top-left corner; every
// result lies within the screen's available area where the window fits.

// The main window of the copy in slot 1 to 10. With room for two windows of
// its size side by side (or else one above the other) the pair is centred,
// so that the log window can open beside (or below) it; otherwise the window
// is centred. Each further copy is moved down and right by one step per slot,
// so that ten copies never hide each other completely.
QPoint MainWindowPosition(const QRect& available, const QSize& frame, int slot, int step);

// Where the log window opens, and where the main window stands then.
struct LogWindowPlacement
{
    QRect log;         // the log window's frame
    QPoint mainFrame;  // the main window's frame position
};

// The log window's first frame, never over the main window where the screen
// has room for the main window and the log window's smallest frame (minimum)
// together:
// 1. Beside the main window (right, then left), else below or above it, the
//    first place where it fits whole, moved along the main window's edge as
//    far as the screen needs. The main window stays.
// 2. Else the main window moves towards the screen's edge, no further than
//    the log window needs, and the log window takes the room freed beside,
//    below or above it, made smaller where that room is still too small.
//    The place that leaves the log window largest wins; of equal ones, the
//    one that moves the main window least.
// 3. Where no room holds even the smallest frame, the log window keeps its
//    size and lies on the screen where it covers least of the main window.
LogWindowPlacement ArrangeLogWindow(const QRect& available, const QRect& mainFrame, const QSize& frame,
                                    const QSize& minimum);
