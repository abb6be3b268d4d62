#pragma once

#include "gui/main/MainWindow.h"
#include "tools/camsim/Simulator.h"

#include <memory>
#include <string>
#include <vector>

namespace fenrow::test {

// A simulated fleet served on loopback and the main window opened with it.
struct FleetWindow
{
    std::unique_ptr<camsim::Simulator> simulator;
    std::unique_ptr<MainWindow> window;
};

// Starts the fleet, writes its camera file into folder, shows the main window
// and imports the file into it. With a log folder, the log goes to the usual
// file name there; without, the window keeps its own log path. On failure the
// result holds no window and *error says why. Window thread only.
[[nodiscard]] FleetWindow OpenFleetWindow(std::vector<camsim::CameraConfig> fleet, const std::string& folder,
                                          const std::string& logFolder, std::string* error);

}  // namespace fenrow::test
