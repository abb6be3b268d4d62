/*
 * Builds test cameras and a fleet of them for the camsim simulator. The constructor starts the
 * simulator at once, and the outcome is kept for Started() and Error(). Entries then reads the
 * simulator's cameras back as CameraEntry rows.
 */
#include "tests/run/SimulatedFleet.h"

namespace fenrow::test {

camsim::CameraConfig HealthyCamera(const std::string& name, const std::string& address)
{
    camsim::CameraConfig camera;
    camera.name = name;
    camera.address = address;
    camera.model = "OCL-D110";
    camera.auth = camsim::Auth::Digest;
    camera.cardState = camsim::CardState::kMounted;
    camera.recordingModes = "10110";
    return camera;
}

SimulatedFleet::SimulatedFleet(std::vector<camsim::CameraConfig> cameras) : m_simulator(std::move(cameras))
{
    // Start runs only here, so callers must check Started() before trusting the ports that Entries
    // copies from m_simulator.Cameras().
    m_started = m_simulator.Start(&m_error);
}

std::vector<CameraEntry> SimulatedFleet::Entries() const
{
    std::vector<CameraEntry> entries;
    for (const camsim::CameraConfig& camera : m_simulator.Cameras()) {
        CameraEntry entry;
        entry.host = camera.address;
        entry.port = camera.port;
        entry.account = camera.account;
        // A non-empty camera-file password wins over the account password. An empty one falls back
        // to camera.password.
        entry.password = camera.cameraFilePassword.empty() ? camera.password : camera.cameraFilePassword;
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace fenrow::test
