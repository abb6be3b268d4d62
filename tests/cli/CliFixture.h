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

// The codes of a run's JSON Lines output, in order; {-1} when a line is not
// JSON.
std::vector<long long> CodesOf(const std::string& jsonLines);

// A child's command line: the program, then the arguments.
std::vector<std::string> CommandLine(const std::string& program, std::vector<std::string> args);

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
    // Run with the sandbox as the working folder, where the default log
    // file goes; the working folder is restored afterwards.
    CliResult RunInSandbox(const std::vector<std::string>& args);
    std::string LogPath() const { return m_sandbox.File("run.log"); }
    std::string ReadLog() const { return fenrow::test::Sandbox::ReadFile(LogPath()); }

    fenrow::test::Sandbox m_sandbox;
    std::unique_ptr<camsim::Simulator> m_simulator;
    std::string m_camerasPath;
};

// For the stop tests: a slow first camera and two more, run one at a time,
// so that the cameras after the slow one are not yet in progress when the
// stop comes.
class CliStopFixture : public CliFixture
{
protected:
    void StartSlowFleet(int delayMs);
    // The arguments after the program's name.
    std::vector<std::string> JsonRunArgs() const;
    // Returns once the slow camera is being asked.
    ::testing::AssertionResult WaitForTheSlowCamera();
    // The log file holds the start, the slow camera's line with
    // cameraText, and 003: nothing of the cameras after it.
    ::testing::AssertionResult LogIsTheSlowCameraThenCanceled(const std::string& cameraText) const;
};

}  // namespace clitest
