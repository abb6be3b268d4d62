#pragma once

#include "cli/CliApp.h"
#include "tests/support/Sandbox.h"
#include "tools/camsim/Simulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace clitest {

// Distinctive, so that a search of every output cannot hit anything else.
inline constexpr char kPassword[] = "Qx7#vR2z";
inline constexpr char kWrongPassword[] = "Wr0ng#pw";

camsim::CameraConfig Camera(const std::string& name, camsim::Auth auth, int cardState);

// Every outcome is an information entry: 005, 006, 007.
std::vector<camsim::CameraConfig> GoodFleet();

std::vector<std::string> SplitLines(const std::string& text);

struct CliResult
{
    int status = -1;
    std::string out;
    std::string err;
};

// A sandbox folder, a simulated fleet on loopback and the camera file for
// it; RunCli runs whole commands in-process with redirected streams.
class CliFixture : public ::testing::Test
{
protected:
    void StartFleet(std::vector<camsim::CameraConfig> fleet);
    CliResult Run(const std::vector<std::string>& args, const CliContext& context = {});
    std::string LogPath() const { return m_sandbox.File("run.log"); }
    std::string ReadLog() const { return fenrow::test::CSandbox::ReadFile(LogPath()); }

    fenrow::test::CSandbox m_sandbox;
    std::unique_ptr<camsim::Simulator> m_pSimulator;
    std::string m_strCamerasPath;
};

}  // namespace clitest
