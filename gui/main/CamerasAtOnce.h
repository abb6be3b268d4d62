#pragma once

#include <array>

// How many cameras a run of the desktop application works on at once: one
// of kCamerasAtOnceChoices, chosen in the main window's menu and kept in the
// user's settings (gui/common/UserSettings.h) as the value
// kCamerasAtOnceValue. The default, 1, is one camera after another.
inline constexpr std::array<int, 5> kCamerasAtOnceChoices = {1, 2, 4, 8, 16};
inline constexpr int kDefaultCamerasAtOnce = 1;
inline constexpr char kCamerasAtOnceValue[] = "CamerasAtOnce";

// The stored choice; the default when nothing is stored or the value is not
// one of the choices (edited by hand, or from a later version).
int ReadCamerasAtOnce();

// Stores a choice; true when it was written. A number that is not one of the
// choices is not stored.
[[nodiscard]] bool WriteCamerasAtOnce(int cameras);
