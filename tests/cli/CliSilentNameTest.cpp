// The real executable with a camera whose host name no name server ever
// answers, among healthy cameras: the others are asked exactly when they
// would be without it, and SIGTERM ends the tool within its promised
// 10 seconds with the log written. The program's name server takes every
// query and answers none, and fails a look-up only after 30 s, longer than
// a connect time-out (PrivateNetworkMain.cpp).

#include "tests/cli/ChildProcess-posix.h"
#include "tests/cli/CliFixture.h"
#include "tests/support/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace clitest {
namespace {

// Reserved for tests: never a real host, and no file of the machine names it.
constexpr char kSilentCameraFile[] = "Fenrowtool\r\ncamera.silent.test,admin,pw,80\r\n";

class CliSilentName : public CliFixture
{
protected:
    // count healthy cameras, each answering every request after delayMs.
    void StartHealthyFleet(int count, int delayMs)
    {
        std::vector<camsim::CameraConfig> fleet;
        for (int i = 0; i < count; ++i) {
            auto camera = Camera("healthy-" + std::to_string(i), camsim::Auth::None, camsim::CardState::kMounted);
            camera.delayMs = delayMs;
            fleet.push_back(camera);
        }
        StartFleet(fleet);
        m_silentPath = m_sandbox.File("silent.csv");
        fenrow::test::Sandbox::WriteFile(m_silentPath, kSilentCameraFile);
    }

    // The silent camera first, so that it holds one job from the start.
    pid_t StartRun(int jobs) const
    {
        const std::vector<std::string> args =
            CommandLine(FENROW_CLI_PATH, {"info", "--json", "--jobs", std::to_string(jobs), "--cameras", m_silentPath,
                                          "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033"});
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            ExecOrExit(args);
        }
        return pid;
    }

    static int Finish(pid_t pid, std::chrono::seconds limit)
    {
        const int status = WaitForExit(pid, Clock::now() + limit);
        if (status < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return status;
    }

    std::string m_silentPath;
};

TEST_F(CliSilentName, HoldsUpNoOtherCamera)
{
    ASSERT_EQ(PrivateNetworkProblem(), "");
    // Three jobs for the healthy cameras, two requests of a second each per
    // camera: 14 rounds of 2 s, past the silent camera's first connect
    // time-out (20 s), when a tool that waited for the look-up's thread
    // stood still until the name server gave up (30 s).
    constexpr int kHealthy = 42;
    constexpr int kFreeJobs = 3;
    constexpr auto kPerCamera = std::chrono::milliseconds(2000);
    StartHealthyFleet(kHealthy, 1000);
    const auto start = Clock::now();
    const pid_t pid = StartRun(kFreeJobs + 1);
    ASSERT_GT(pid, 0);
    // Three connect attempts of 20 s for the silent camera.
    const int status = Finish(pid, std::chrono::seconds(100));
    ASSERT_EQ(status, CliExit::kCameraError);

    for (int i = 0; i < kHealthy; ++i) {
        const auto requests = m_simulator->RequestsOf("healthy-" + std::to_string(i));
        ASSERT_EQ(requests.size(), 2u) << i;
        const auto expected = start + kPerCamera * (i / kFreeJobs);
        const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(requests[0].received - expected);
        EXPECT_LT(std::abs(late.count()), 1000) << "camera " << i << " asked " << late.count() << " ms late";
    }
    const std::vector<std::string> log = SplitLines(ReadLog());
    ASSERT_EQ(log.size(), 2u + 1u + kHealthy);
    EXPECT_NE(log[1].find("\tcamera.silent.test\tFailed to connect to the camera.(301)\r"), std::string::npos)
        << log[1];
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(),
                      [](const std::string& line) { return line.find("\tMounted.(005)\t") != std::string::npos; }),
        kHealthy);
}

TEST_F(CliSilentName, SigtermDuringTheLookUpEndsTheToolWithinTenSeconds)
{
    ASSERT_EQ(PrivateNetworkProblem(), "");
    StartHealthyFleet(2, 0);
    const pid_t pid = StartRun(3);
    ASSERT_GT(pid, 0);
    // The healthy cameras are done at once; the silent one is still looking
    // its name up.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (m_simulator->RequestsOf("healthy-1").size() < 2 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto stop = Clock::now();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const int status = Finish(pid, std::chrono::seconds(40));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stop);

    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_LT(took.count(), 10000);
    const std::vector<std::string> log = SplitLines(ReadLog());
    ASSERT_EQ(log.size(), 5u) << ReadLog();
    EXPECT_NE(log[1].find("\tcamera.silent.test\tFailed to connect to the camera.(301)\r"), std::string::npos)
        << log[1];
    EXPECT_NE(log[4].find("\t\tProcessing canceled.(003)\r"), std::string::npos) << log[4];
}

}  // namespace
}  // namespace clitest
