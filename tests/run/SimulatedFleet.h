#pragma once

#include "core/camera/CameraEntry.h"
#include "tools/camsim/Simulator.h"

#include <string>
#include <vector>

namespace fenrow::test {

// A camera the run handles without trouble: a supported model with a
// mounted card, behind Digest authentication.
camsim::CameraConfig HealthyCamera(const std::string& name, const std::string& address);

// Starts the simulator for a fleet (ports chosen at start) and gives the
// camera entries a run reads, in fleet order, with the password each camera
// file would carry.
class SimulatedFleet
{
public:
    explicit SimulatedFleet(std::vector<camsim::CameraConfig> cameras);

    bool Started() const { return m_started; }
    const std::string& Error() const { return m_error; }
    camsim::Simulator& Simulator() { return m_simulator; }
    std::vector<CameraEntry> Entries() const;

private:
    camsim::Simulator m_simulator;
    bool m_started = false;
    std::string m_error;
};

}  // namespace fenrow::test
