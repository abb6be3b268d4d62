// The metrics file after a stop, on the real executable: SIGTERM, as a
// service manager sends it, still leaves the figures of the cameras done
// and says the run was stopped.

#include "tests/cli/ChildProcess-posix.h"
#include "tests/cli/CliFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace clitest {
namespace {

// SIGTERM arrives while the slow camera's 1500 ms reply is pending. The metrics file must still
// say the run did not complete, count one camera as mounted and two as not reached, and carry no
// figure for a camera the run never got to. The child's output goes to /dev/null because only the
// file is checked.
TEST_F(CliStopFixture, MetricsAreWrittenAfterAStop)
{
    StartSlowFleet(1500);
    const std::string metricsPath = m_sandbox.File("fenrowtool.prom");
    std::vector<std::string> args = CommandLine(FENROW_CLI_PATH, JsonRunArgs());
    args.push_back("--prometheus");
    args.push_back(metricsPath);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        ExecOrExit(args);
    }
    const bool reached = WaitForTheSlowCamera();
    ASSERT_EQ(0, kill(pid, SIGTERM));
    // If the child has not exited within 60 s, it is killed and reaped here. This happens before
    // any assertion, so a failing test still leaves no child running.
    const int status = WaitForExit(pid, Clock::now() + std::chrono::seconds(60));
    if (status < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // This is asserted only now, after the child has been signalled and reaped. Asserting it
    // earlier would return on failure and leave the tool running.
    ASSERT_TRUE(reached);
    EXPECT_EQ(128 + SIGTERM, status);

    const std::vector<std::string> lines = SplitLines(fenrow::test::Sandbox::ReadFile(metricsPath));
    for (const char* line : {"fenrowtool_run_completed 0", "fenrowtool_run_cameras{outcome=\"mounted\"} 1",
                             "fenrowtool_run_cameras{outcome=\"not_reached\"} 2"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "no " << line;
    const std::string slowPort = std::to_string(m_simulator->PortOf("slow"));
    const std::string afterPort = std::to_string(m_simulator->PortOf("after-1"));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "fenrowtool_card_mounted{host=\"127.0.0.1\",port=\"" + slowPort + "\"} 1"),
              lines.end());
    // Every line is checked, not just the mounted figure: no label of any metric may name
    // after-1's port.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("port=\"" + afterPort + "\""), std::string::npos) << line;
}

}  // namespace
}  // namespace clitest
