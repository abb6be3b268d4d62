/*
 * Starts a simulated fleet, writes its camera file and opens a MainWindow that imports it. Both
 * owners come back together, or an empty result comes back with *error set.
 */
#include "tests/support/FleetWindow.h"

#include "gui/common/UiStrings.h"

namespace fenrow::test {

FleetWindow OpenFleetWindow(std::vector<camsim::CameraConfig> fleet, const std::string& folder,
                            const std::string& logFolder, std::string* error)
{
    FleetWindow opened;
    opened.simulator = std::make_unique<camsim::Simulator>(std::move(fleet));
    std::string reason;
    if (!opened.simulator->Start(&reason)) {
        *error = "simulator: " + reason;
        // Returning {} destroys opened, and with it the simulator just started, so a failure
        // leaves no fleet running.
        return {};
    }
    // Joined with a forward slash: a folder of "/tmp/run" gives "/tmp/run/fleet.csv".
    const std::string cameraFile = folder + "/fleet.csv";
    if (!camsim::WriteCameraFile(opened.simulator->Cameras(), cameraFile, &reason)) {
        *error = "camera file: " + reason;
        return {};
    }

    auto window = std::make_unique<MainWindow>();
    window->show();
    window->activateWindow();
    if (!logFolder.empty())
        window->SetLogPath(FromBytes(logFolder + "/Fenrowtool.log"));
    // Straight from the file: the file dialog is left to the window tests.
    if (window->ImportCameraFile(FromBytes(cameraFile)) != ImportCode::Ok) {
        *error = "the camera file was refused";
        return {};
    }
    // The window joins the result only after the import returned Ok, so a result holding a window
    // means every step passed.
    opened.window = std::move(window);
    return opened;
}

}  // namespace fenrow::test
