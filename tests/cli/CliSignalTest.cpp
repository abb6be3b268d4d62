// Stop signals and the process's surroundings on the real executable:
// Ctrl+C, SIGTERM and SIGHUP finish the camera in progress, then 003, exit
// status 128 + the signal; a second one gives the camera up; an inherited
// ignored signal stays ignored; closed standard descriptors change nothing;
// no core file is allowed.

#include "core/platform/HeldFile.h"
#include "tests/cli/ChildProcess-posix.h"
#include "tests/cli/CliFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace clitest {
namespace {

// How the child starts, as a shell or a script could start it.
struct ChildSetup
{
    int ignoredSignal = 0;          // inherited as SIG_IGN, as under trap '' INT
    bool closeStandardIn = false;   // <&-
    bool closeStandardOut = false;  // >&-: nothing is read from the child then
    bool closeStandardErr = false;  // 2>&-
};

// A child process with its standard output on a pipe.
class ChildProcess
{
public:
    explicit ChildProcess(const std::vector<std::string>& args, const ChildSetup& setup = {})
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            if (setup.ignoredSignal != 0)
                signal(setup.ignoredSignal, SIG_IGN);
            if (setup.closeStandardIn)
                close(STDIN_FILENO);
            if (setup.closeStandardOut)
                close(STDOUT_FILENO);
            if (setup.closeStandardErr)
                close(STDERR_FILENO);
            ExecOrExit(args);
        }
        close(fds[1]);
        m_out = fds[0];
    }

    ~ChildProcess()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }

    bool Started() const { return m_pid > 0 && m_out >= 0; }

    // The reader goes away: further writes of the child fail.
    void CloseOutput()
    {
        close(m_out);
        m_out = -1;
    }
    pid_t Pid() const { return m_pid; }

    // Reads standard output to its end and waits for the exit; -1 when that
    // takes longer than the limit.
    int Finish(std::string& out, std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        if (m_out >= 0 && !ReadUntilClosed(m_out, deadline, out))
            return -1;
        const int status = WaitForExit(m_pid, deadline);
        if (status >= 0)
            m_reaped = true;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_reaped = false;
};

struct SignalCase
{
    const char* name;
    int signalNumber;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string SignalCaseName(const ::testing::TestParamInfo<SignalCase>& info)
{
    return info.param.name;
}

const SignalCase kStopSignals[] = {
    {"Interrupt", SIGINT},
    {"Terminate", SIGTERM},
    {"HangUp", SIGHUP},
};

class CliSignalTest : public CliStopFixture, public ::testing::WithParamInterface<SignalCase>
{
};

TEST_P(CliSignalTest, FinishesTheCameraInProgressThenCancels)
{
    StartSlowFleet(1500);
    ChildProcess child(CommandLine(FENROW_CLI_PATH, JsonRunArgs()));
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(WaitForTheSlowCamera());
    ASSERT_EQ(kill(child.Pid(), GetParam().signalNumber), 0);

    std::string out;
    const int status = child.Finish(out, std::chrono::seconds(60));
    EXPECT_EQ(status, 128 + GetParam().signalNumber) << out;
    EXPECT_EQ(CodesOf(out), (std::vector<long long>{1, 5, 3})) << out;
    EXPECT_TRUE(m_simulator->RequestsOf("after-1").empty());
    EXPECT_TRUE(m_simulator->RequestsOf("after-2").empty());

    EXPECT_TRUE(LogIsTheSlowCameraThenCanceled("Mounted.(005)"));
}

// With several jobs, Ctrl+C lets every camera in progress finish and logs
// them in list order; the cameras not yet started are never asked, and the
// file of failed cameras holds what was run and failed and, after it, what
// was never asked, so that a retry covers the rest of the run.
TEST_F(CliFixture, InterruptFinishesTheCamerasInProgressThenCancels)
{
    std::vector<camsim::CameraConfig> fleet;
    auto refused = Camera("refused", camsim::Auth::None, 2);
    refused.fault = camsim::Fault::Refuse;
    fleet.push_back(refused);
    for (const char* name : {"slow-1", "slow-2", "after-1", "after-2"}) {
        auto camera = Camera(name, camsim::Auth::None, 2);
        camera.delayMs = 1500;
        fleet.push_back(camera);
    }
    StartFleet(fleet);
    const std::string failedPath = m_sandbox.File("failed.csv");

    ChildProcess child({FENROW_CLI_PATH, "info", "--json", "--jobs", "2", "--cameras", m_camerasPath,
                        "--failed-cameras", failedPath, "--log", LogPath(), "--lang", "1033"});
    ASSERT_TRUE(child.Started());
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while ((m_simulator->RequestsOf("slow-1").empty() || m_simulator->RequestsOf("slow-2").empty()) &&
           Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(m_simulator->RequestsOf("slow-2").empty()) << "the run never reached the third camera";
    ASSERT_EQ(kill(child.Pid(), SIGINT), 0);

    std::string out;
    const int status = child.Finish(out, std::chrono::seconds(60));
    EXPECT_EQ(status, CliExit::kInterrupted) << out;
    EXPECT_EQ(CodesOf(out), (std::vector<long long>{1, 301, 5, 5, 3}));
    for (const char* name : {"after-1", "after-2"})
        EXPECT_TRUE(m_simulator->RequestsOf(name).empty()) << name;

    const auto lineOf = [this](const std::string& name) {
        const std::string port = "," + std::to_string(m_simulator->PortOf(name));
        for (std::string line : SplitLines(fenrow::test::Sandbox::ReadFile(m_camerasPath))) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.size() > port.size() && line.compare(line.size() - port.size(), port.size(), port) == 0)
                return line;
        }
        return std::string("<no line for ") + name + ">";
    };
    EXPECT_EQ(fenrow::test::Sandbox::ReadFile(failedPath),
              "Fenrowtool\n" + lineOf("refused") + "\n" + lineOf("after-1") + "\n" + lineOf("after-2") + "\n");
}

// A second stop does not wait for a camera that takes far longer than the
// test allows: the camera is logged as unreachable, then 003, at once. Only
// the log reads it as unreachable: the JSON line and the metrics say the
// camera was given up, and no series says it is down.
TEST_P(CliSignalTest, ASecondStopGivesUpTheCameraInProgress)
{
    StartSlowFleet(120000);
    const std::string metricsPath = m_sandbox.File("fenrowtool.prom");
    std::vector<std::string> args = JsonRunArgs();
    args.insert(args.end(), {"--prometheus", metricsPath});
    ChildProcess child(CommandLine(FENROW_CLI_PATH, args));
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(WaitForTheSlowCamera());
    ASSERT_EQ(kill(child.Pid(), SIGINT), 0);
    // Two signals of one kind sent at once may arrive as one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto secondStop = Clock::now();
    ASSERT_EQ(kill(child.Pid(), GetParam().signalNumber), 0);

    std::string out;
    const int status = child.Finish(out, std::chrono::seconds(20));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - secondStop);
    EXPECT_EQ(status, 128 + SIGINT) << out;
    EXPECT_LT(took.count(), 5000);
    EXPECT_EQ(CodesOf(out), (std::vector<long long>{1, 301, 3})) << out;
    EXPECT_TRUE(m_simulator->RequestsOf("after-1").empty());
    const std::vector<std::string> rows = SplitLines(out);
    ASSERT_EQ(rows.size(), 3u) << out;
    EXPECT_NE(rows[1].find(",\"given_up\":true}"), std::string::npos) << rows[1];

    EXPECT_TRUE(LogIsTheSlowCameraThenCanceled("\tFailed to connect to the camera.(301)\r"));

    const std::string metrics = fenrow::test::Sandbox::ReadFile(metricsPath);
    const std::vector<std::string> lines = SplitLines(metrics);
    for (const char* line :
         {"fenrowtool_run_cameras{outcome=\"given_up\"} 1", "fenrowtool_run_cameras{outcome=\"unreachable\"} 0",
          "fenrowtool_run_cameras{outcome=\"not_reached\"} 2"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "no " << line << " in\n" << metrics;
    EXPECT_EQ(metrics.find("fenrowtool_camera_up{"), std::string::npos) << metrics;
}

// A background job of a script inherits Ctrl+C as ignored; it must run on.
TEST_P(CliSignalTest, ASignalIgnoredAtStartStaysIgnored)
{
    StartSlowFleet(1500);
    ChildSetup setup;
    setup.ignoredSignal = GetParam().signalNumber;
    ChildProcess child(CommandLine(FENROW_CLI_PATH, JsonRunArgs()), setup);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(WaitForTheSlowCamera());
    ASSERT_EQ(kill(child.Pid(), GetParam().signalNumber), 0);

    std::string out;
    EXPECT_EQ(child.Finish(out, std::chrono::seconds(60)), CliExit::kOk) << out;
    EXPECT_EQ(CodesOf(out), (std::vector<long long>{1, 5, 5, 5, 2})) << out;
    EXPECT_EQ(SplitLines(ReadLog()).size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest, ::testing::ValuesIn(kStopSignals), SignalCaseName);

struct ClosedDescriptorsCase
{
    const char* name;
    ChildSetup setup;
};

void PrintTo(const ClosedDescriptorsCase& c, std::ostream* os)
{
    *os << c.name;
}

const ClosedDescriptorsCase kClosedDescriptors[] = {
    {"StandardInAndOut", {0, true, true, false}},
    {"StandardOut", {0, false, true, false}},
    {"AllThree", {0, true, true, true}},
};

class CliClosedDescriptorsTest : public CliFixture, public ::testing::WithParamInterface<ClosedDescriptorsCase>
{
};

// The tool's own descriptors must not take the numbers 0 to 2: its table
// would go into them, and be read back as Ctrl+C.
TEST_P(CliClosedDescriptorsTest, EveryCameraIsHandledAndLogged)
{
    StartFleet(GoodFleet());
    ChildProcess child({FENROW_CLI_PATH, "info", "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033"},
                       GetParam().setup);
    ASSERT_TRUE(child.Started());
    std::string out;
    EXPECT_EQ(child.Finish(out, std::chrono::seconds(60)), CliExit::kOk);
    const auto log = SplitLines(ReadLog());
    ASSERT_EQ(log.size(), 5u) << ReadLog();
    EXPECT_NE(log[4].find("Processing completed.(002)"), std::string::npos) << log[4];
    for (const char* camera : {"mounted", "not-mounted", "no-card"})
        EXPECT_FALSE(m_simulator->RequestsOf(camera).empty()) << camera;
}

INSTANTIATE_TEST_SUITE_P(Closed, CliClosedDescriptorsTest, ::testing::ValuesIn(kClosedDescriptors),
                         [](const ::testing::TestParamInfo<ClosedDescriptorsCase>& info) { return info.param.name; });

// The "Max core file size" line of a process's limits, e.g. "0 0".
std::string CoreLimitOf(pid_t pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind("Max core file size", 0) != 0)
            continue;
        std::istringstream fields(line.substr(std::string("Max core file size").size()));
        std::string soft;
        std::string hard;
        fields >> soft >> hard;
        return soft + " " + hard;
    }
    return "none found";
}

// Passwords are in the tool's memory while it runs: no core file may hold
// them, whatever limit the tool was started with.
TEST_F(CliFixture, RunsWithCoreFilesTurnedOff)
{
    auto slow = Camera("slow", camsim::Auth::None, 2);
    slow.delayMs = 1500;
    StartFleet({slow});
    const rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
    rlimit previous = {};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &previous), 0);
    // Raising the hard limit needs privilege; the soft one up to it does not.
    rlimit raised = previous;
    raised.rlim_cur = previous.rlim_max;
    if (setrlimit(RLIMIT_CORE, &unlimited) != 0) {
        if (raised.rlim_cur == 0)
            GTEST_SKIP() << "core files cannot be allowed here, so turning them off cannot be seen";
        ASSERT_EQ(setrlimit(RLIMIT_CORE, &raised), 0);
    }
    ChildProcess child({FENROW_CLI_PATH, "info", "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033"});
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &previous), 0);
    ASSERT_TRUE(child.Started());

    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (m_simulator->RequestsOf("slow").empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(m_simulator->RequestsOf("slow").empty());
    EXPECT_EQ(CoreLimitOf(child.Pid()), "0 0");

    std::string out;
    EXPECT_EQ(child.Finish(out, std::chrono::seconds(60)), CliExit::kOk) << out;
}

TEST_F(CliFixture, AReaderThatGoesAwayDoesNotCostTheLog)
{
    auto slow = Camera("slow", camsim::Auth::None, camsim::CardState::kMounted);
    slow.delayMs = 300;
    StartFleet({slow, Camera("second", camsim::Auth::None, camsim::CardState::kInserted)});

    ChildProcess child({FENROW_CLI_PATH, "info", "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033"});
    ASSERT_TRUE(child.Started());
    child.CloseOutput();

    std::string out;
    EXPECT_EQ(child.Finish(out, std::chrono::seconds(60)), CliExit::kOk);
    const auto log = SplitLines(ReadLog());
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[2].find("Not Mounted.(006)"), std::string::npos) << log[2];
    EXPECT_NE(log[3].find("Processing completed.(002)"), std::string::npos) << log[3];
}

// A run killed outright (kill -9, as a power cut but with the system still
// up) loses no line of its log: the next run over the same log file puts
// them in front of its own, ended by 003, and removes the temporary files
// that the killed run left beside its metrics file and its list of failed
// cameras.
TEST_F(CliFixture, ARunKilledOutrightLosesNoLineOfItsLog)
{
    auto slow = Camera("slow", camsim::Auth::None, camsim::CardState::kMounted);
    slow.delayMs = 120000;
    StartFleet({Camera("before-1", camsim::Auth::None, camsim::CardState::kMounted),
                Camera("before-2", camsim::Auth::None, camsim::CardState::kInserted), slow});
    const std::string metricsPath = m_sandbox.File("cards.prom");
    const std::string failedPath = m_sandbox.File("failed.csv");
    const auto filesStartingWith = [this](const std::string& prefix) {
        return fenrow::platform::FilesStartingWith(m_sandbox.Path(), prefix);
    };
    const auto runArgs = [&](const std::string& cameras) {
        return std::vector<std::string>{"info",         "--json",    "--jobs",           "1",       "--cameras",
                                        cameras,        "--log",     LogPath(),          "--lang",  "1033",
                                        "--prometheus", metricsPath, "--failed-cameras", failedPath};
    };

    std::string killedLines;
    {
        ChildProcess child(CommandLine(FENROW_CLI_PATH, runArgs(m_camerasPath)));
        ASSERT_TRUE(child.Started());
        // The start and the two cameras before the slow one are logged.
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (SplitLines(killedLines).size() < 3 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto journals = filesStartingWith("run.log.fenrow-journal-");
            killedLines = journals.size() == 1 ? fenrow::test::Sandbox::ReadFile(journals.front()) : "";
        }
        ASSERT_EQ(SplitLines(killedLines).size(), 3u) << killedLines;
        ASSERT_EQ(kill(child.Pid(), SIGKILL), 0);
        std::string out;
        EXPECT_EQ(child.Finish(out, std::chrono::seconds(30)), 128 + SIGKILL);
    }
    EXPECT_FALSE(fenrow::test::Sandbox::Exists(LogPath()));
    EXPECT_EQ(filesStartingWith(".fenrow-").size(), 2u) << "the killed run left no temporary files to remove";

    // The next run, over the cameras that answer.
    const std::string slowPort = "," + std::to_string(m_simulator->PortOf("slow"));
    std::string answering;
    for (const std::string& line : SplitLines(fenrow::test::Sandbox::ReadFile(m_camerasPath))) {
        if (line.find(slowPort) == std::string::npos)
            answering += line + "\n";
    }
    const std::string answeringPath = m_sandbox.File("answering.csv");
    fenrow::test::Sandbox::WriteFile(answeringPath, answering);
    const CliResult next = Run(runArgs(answeringPath));
    EXPECT_EQ(next.status, CliExit::kOk) << next.err;

    const std::string log = ReadLog();
    ASSERT_EQ(log.compare(0, killedLines.size(), killedLines), 0) << log;
    const auto after = SplitLines(log.substr(killedLines.size()));
    ASSERT_EQ(after.size(), 5u) << log;
    EXPECT_NE(after[0].find("\t\tProcessing canceled.(003)\r"), std::string::npos) << after[0];
    EXPECT_NE(after[1].find("\t\t\tProcessing started.(001)\r"), std::string::npos) << after[1];
    EXPECT_NE(after[4].find("\t\t\tProcessing completed.(002)\r"), std::string::npos) << after[4];
    EXPECT_EQ(filesStartingWith("run.log.fenrow-journal-"), std::vector<std::string>{});
    EXPECT_EQ(filesStartingWith(".fenrow-"), std::vector<std::string>{});
    EXPECT_TRUE(fenrow::test::Sandbox::Exists(metricsPath));
    EXPECT_TRUE(fenrow::test::Sandbox::Exists(failedPath));
}

}  // namespace
}  // namespace clitest
