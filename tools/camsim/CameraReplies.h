#pragma once

// What a simulated camera answers, apart from HTTP: the reply bodies of the
// administration and card-control CGIs and the card's state machine.

#include "tools/camsim/Simulator.h"

#include <string>

namespace camsim::detail {

// "Status=<digit>", then name=value lines with the model under "Valra00".
std::string SettingsBody(const CameraConfig& camera);

// "sdst=<state>", "sdcc", "sduc", "sddr", "sdac": the card state lands at the
// sixth byte, every value five bytes after the start of its name.
std::string InfoBody(const CameraConfig& camera, int cardState);

// One letter and the camera's result code: "R0" done, "R102" card in use,
// "R103" no card.
std::string ControlBody(int resultCode, bool lfOnly);

// Runs a mount (mount true) or unmount on cardState and returns the camera's
// result code. Mounting a mounted card and unmounting an unmounted one have
// nothing to do and answer 0.
[[nodiscard]] int ApplyCardControl(const CameraConfig& camera, int& cardState, bool mount);

inline constexpr int kResultDone = 0;
inline constexpr int kResultCardInUse = 102;
inline constexpr int kResultNoCard = 103;

}  // namespace camsim::detail
