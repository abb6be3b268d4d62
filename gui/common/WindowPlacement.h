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

// The log window's first position: beside the main window (right, then
// left), else below or above it, the first place where it fits whole. Where
// none does, the place that covers the least of the main window.
QPoint LogWindowPosition(const QRect& available, const QRect& mainFrame, const QSize& frame);
