#pragma once

// Object name of the main window. A copy that is refused because ten copies
// run looks for the window of this name in the first copy to bring it
// forward, so the main window must carry it.
inline constexpr char kMainWindowObjectName[] = "ZOVazeradOdor_OZ";
