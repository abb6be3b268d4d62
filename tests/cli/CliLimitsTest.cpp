// The real executable under the limits a hostile administrator sets
// (memory, descriptors, file size, threads) and stopped by a service
// manager: every camera it cannot work on for its own want is still tried,
// its log is always written or reported, and SIGTERM or SIGHUP ends it in
// bounded time whatever the cameras do.

#include "tests/cli/ChildProcess-posix.h"
#include "tests/cli/CliFixture.h"
#include "tests/support/Sanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace clitest {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Limit
{
    int resource;
    rlim_t soft;
    rlim_t hard;
};

// The real executable as a child, under limits set between fork and exec,
// with its standard output and error on pipes of their own.
class LimitedChild
{
public:
    LimitedChild(const std::vector<std::string>& args, const std::vector<Limit>& limits,
                 const std::vector<std::string>& extraEnvironment = {})
    {
        // Built before the fork: the child may only exec.
        std::vector<std::string> environment(extraEnvironment);
        for (char** variable = environ; *variable; ++variable)
            environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStrings(args);
        std::vector<char*> argv;
        for (std::string& arg : argStrings)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        int out[2];
        int err[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        if (pipe2(err, O_CLOEXEC) != 0) {
            close(out[0]);
            close(out[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            for (const Limit& limit : limits) {
                const rlimit value = {limit.soft, limit.hard};
                if (setrlimit(limit.resource, &value) != 0)
                    _exit(126);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }

    ~LimitedChild()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        for (const int fd : {m_out, m_err}) {
            if (fd >= 0)
                close(fd);
        }
    }

    LimitedChild(const LimitedChild&) = delete;
    LimitedChild& operator=(const LimitedChild&) = delete;

    bool Started() const { return m_pid > 0 && m_out >= 0; }
    pid_t Pid() const { return m_pid; }
    const std::string& Out() const { return m_outText; }
    const std::string& Err() const { return m_errText; }

    // Reads the output until text is in it; false when the deadline came
    // first or both pipes were closed without it.
    bool ReadUntilOutputHolds(const std::string& text, Clock::time_point deadline)
    {
        while (m_outText.find(text) == std::string::npos) {
            if (!ReadSome(deadline))
                return false;
        }
        return true;
    }

    // Reads both pipes to their end and waits for the exit: the exit status,
    // or -1 when that takes longer than limit.
    int Finish(Clock::duration limit)
    {
        const auto deadline = Clock::now() + limit;
        while (m_out >= 0 || m_err >= 0) {
            if (!ReadSome(deadline))
                return -1;
        }
        const int status = WaitForExit(m_pid, deadline);
        if (status >= 0)
            m_reaped = true;
        return status;
    }

private:
    // One read from whichever pipe has something; false at the deadline or
    // when both are closed.
    bool ReadSome(Clock::time_point deadline)
    {
        if (m_out < 0 && m_err < 0)
            return false;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd ready[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        if (poll(ready, 2, static_cast<int>(left)) <= 0)
            return true;
        struct
        {
            int& fd;
            std::string& text;
            short events;
        } pipes[] = {{m_out, m_outText, ready[0].revents}, {m_err, m_errText, ready[1].revents}};
        for (auto& pipe : pipes) {
            if (pipe.fd < 0 || pipe.events == 0)
                continue;
            char buffer[4096];
            const ssize_t got = read(pipe.fd, buffer, sizeof buffer);
            if (got <= 0) {
                close(pipe.fd);
                pipe.fd = -1;
            } else {
                pipe.text.append(buffer, static_cast<std::size_t>(got));
            }
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    bool m_reaped = false;
    std::string m_outText;
    std::string m_errText;
};

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The address space a process has mapped, in bytes; 0 when unknown.
rlim_t MappedBytesOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    }
    return 0;
}

// How many threads a process runs; 0 when unknown.
int ThreadCountOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    }
    return 0;
}

// Waits until every named camera has been asked.
::testing::AssertionResult AllAsked(const camsim::Simulator& simulator, const std::vector<std::string>& names)
{
    const auto deadline = Clock::now() + seconds(30);
    for (const std::string& name : names) {
        while (simulator.RequestsOf(name).empty() && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(10));
        if (simulator.RequestsOf(name).empty())
            return ::testing::AssertionFailure() << "the run never reached " << name;
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::string> RunArgs(const std::string& camerasPath, const std::string& logPath, int jobs)
{
    return {FENROW_CLI_PATH, "info",  "--json", "--jobs", std::to_string(jobs), "--cameras", camerasPath,
            "--log",         logPath, "--lang", "1033"};
}

// ---- Memory ----

struct MemoryCase
{
    const char* name;
    int jobs;
};

class CliMemoryTest : public CliFixture, public ::testing::WithParamInterface<MemoryCase>
{
};

// Every large block a reply's body grows into must grow the address space:
// one heap for every thread, which keeps no room to spare at its end, and
// large blocks mapped of their own.
constexpr char kTightMalloc[] =
    "GLIBC_TUNABLES=glibc.malloc.arena_max=1:glibc.malloc.top_pad=0:"
    "glibc.malloc.trim_threshold=0:glibc.malloc.mmap_threshold=32768";

// Limits the child's address space to what it has mapped now and a little
// more: less than one reply's body needs.
::testing::AssertionResult FillTheAddressSpace(pid_t pid)
{
    const rlim_t mapped = MappedBytesOf(pid);
    if (mapped == 0)
        return ::testing::AssertionFailure() << "no VmSize for " << pid;
    const rlimit full = {mapped + 16 * 1024, RLIM_INFINITY};
    if (prlimit(pid, RLIMIT_AS, &full, nullptr) != 0)
        return ::testing::AssertionFailure() << "prlimit failed";
    return ::testing::AssertionSuccess();
}

// The replies come while the address space is full: the body of each
// cannot be kept, the cameras are logged as unreachable, and the run ends
// as usual with its log written. What a failed camera gives back makes
// room again, so the limit is drawn anew before the second reply comes.
TEST_P(CliMemoryTest, ACameraWithoutMemoryForItsReplyIsLoggedAsFailed)
{
    if (fenrow::test::kAddressSanitizer)
        GTEST_SKIP() << fenrow::test::kNoAddressSpaceLimitUnderSanitizer;
    // The client holds a body at its own size: a settings reply of 64 KiB
    // needs blocks of 32 KiB and more, each mapped of its own.
    const std::string longReply = "Status=0\r\n" + std::string(64 * 1024, 'x');
    auto first = Camera("first", camsim::Auth::None, camsim::CardState::kMounted);
    first.delayMs = 3000;
    first.settingsBody = longReply;
    auto second = Camera("second", camsim::Auth::None, camsim::CardState::kMounted);
    second.delayMs = GetParam().jobs == 1 ? 3000 : 6000;
    second.settingsBody = longReply;
    StartFleet({first, second});
    LimitedChild child(RunArgs(m_camerasPath, LogPath(), GetParam().jobs), {}, {kTightMalloc});
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(AllAsked(*m_simulator, {"first"}));
    ASSERT_TRUE(FillTheAddressSpace(child.Pid()));
    ASSERT_TRUE(child.ReadUntilOutputHolds("{\"code\":301", Clock::now() + seconds(30))) << child.Out() << child.Err();
    ASSERT_TRUE(FillTheAddressSpace(child.Pid()));

    const int status = child.Finish(seconds(60));
    EXPECT_EQ(status, CliExit::kCameraError) << child.Err();
    EXPECT_EQ(CodesOf(child.Out()), (std::vector<long long>{1, 301, 301, 2})) << child.Out();
    const auto log = SplitLines(ReadLog());
    ASSERT_EQ(log.size(), 4u) << ReadLog();
    for (int i : {1, 2})
        EXPECT_NE(log[i].find("\tFailed to connect to the camera.(301)\r"), std::string::npos) << log[i];
    EXPECT_NE(log[3].find("Processing completed.(002)"), std::string::npos) << log[3];
}

const MemoryCase kMemoryCases[] = {
    {"OneAtATime", 1},
    {"TwoJobs", 2},
};

INSTANTIATE_TEST_SUITE_P(Jobs, CliMemoryTest, ::testing::ValuesIn(kMemoryCases),
                         [](const ::testing::TestParamInfo<MemoryCase>& info) { return info.param.name; });

// ---- Descriptors ----

struct DescriptorCase
{
    const char* name;
    rlim_t soft;
    rlim_t hard;
    bool lowered;  // the tool says that it runs fewer jobs than asked
};

class CliDescriptorTest : public CliFixture, public ::testing::WithParamInterface<DescriptorCase>
{
};

// Forty healthy cameras with 64 jobs asked: the soft limit is raised to the
// hard one, and where that is still too few the jobs are lowered, said once;
// no camera is logged as unreachable for our own lack of descriptors.
TEST_P(CliDescriptorTest, EveryHealthyCameraIsHandled)
{
    constexpr int kCameras = 40;
    std::vector<camsim::CameraConfig> fleet;
    for (int i = 0; i < kCameras; ++i) {
        auto camera = Camera("cam-" + std::to_string(i), camsim::Auth::None, camsim::CardState::kMounted);
        camera.delayMs = 100;  // so that the jobs overlap
        fleet.push_back(camera);
    }
    StartFleet(fleet);
    LimitedChild child(RunArgs(m_camerasPath, LogPath(), 64), {{RLIMIT_NOFILE, GetParam().soft, GetParam().hard}});
    ASSERT_TRUE(child.Started());

    const int status = child.Finish(seconds(90));
    EXPECT_EQ(status, CliExit::kOk) << child.Err();
    std::vector<long long> expected(kCameras + 2, 5);
    expected.front() = 1;
    expected.back() = 2;
    EXPECT_EQ(CodesOf(child.Out()), expected) << child.Out();
    EXPECT_EQ(Occurrences(child.Err(), "--jobs lowered to "), GetParam().lowered ? 1u : 0u) << child.Err();
    EXPECT_EQ(SplitLines(ReadLog()).size(), static_cast<std::size_t>(kCameras + 2));
}

const DescriptorCase kDescriptorCases[] = {
    {"SoftLimitBelowAHighHardOne", 32, 4096, false},
    {"HardLimitTooLowForTheJobs", 32, 32, true},
};

INSTANTIATE_TEST_SUITE_P(Limits, CliDescriptorTest, ::testing::ValuesIn(kDescriptorCases),
                         [](const ::testing::TestParamInfo<DescriptorCase>& info) { return info.param.name; });

// ---- File size ----

// A log file at the file-size limit: the append fails as on a full disk
// (exit status 3, the path and the reason, the log text on standard error),
// nothing of it stays in the file, and the next run appends on a line of
// its own.
TEST_F(CliFixture, AFileSizeLimitIsALogNotWrittenAndLeavesTheFileAsItWas)
{
    StartFleet(GoodFleet());
    const std::string older = "2026/12/14 08:49:02\tcam1\tMounted.(005)\t1024 / 7456\r\n";
    fenrow::test::Sandbox::WriteFile(LogPath(), older);
    LimitedChild child(RunArgs(m_camerasPath, LogPath(), 1), {{RLIMIT_FSIZE, older.size() + 10, RLIM_INFINITY}});
    ASSERT_TRUE(child.Started());

    EXPECT_EQ(child.Finish(seconds(60)), CliExit::kLogNotWritten) << child.Err();
    EXPECT_NE(child.Err().find(LogPath() + ": File too large\n"), std::string::npos) << child.Err();
    EXPECT_NE(child.Err().find("Processing completed.(002)"), std::string::npos) << child.Err();
    EXPECT_EQ(fenrow::test::Sandbox::ReadFile(LogPath()), older);

    const CliResult again = Run({"info", "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033"});
    EXPECT_EQ(again.status, CliExit::kOk) << again.err;
    const auto log = SplitLines(fenrow::test::Sandbox::ReadFile(LogPath()));
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0] + "\n", older);
    EXPECT_NE(log[1].find("Processing started.(001)"), std::string::npos) << log[1];
}

// ---- Hard stops ----

// A camera on 127.0.0.1 that answers every request with one byte of a reply
// head every 200 ms and never ends it: the bytes keep coming, so no receive
// time-out ever gives it up; only the whole exchange's limit (minutes) does.
class TricklingCamera
{
public:
    TricklingCamera()
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_listen, 16) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { Accept(); });
    }

    ~TricklingCamera()
    {
        m_stopping = true;
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (std::thread& connection : m_connections)
            connection.join();
        if (m_listen >= 0)
            close(m_listen);
    }

    TricklingCamera(const TricklingCamera&) = delete;
    TricklingCamera& operator=(const TricklingCamera&) = delete;

    uint16_t Port() const { return m_port; }
    int Connections() const { return m_accepted; }

private:
    void Accept()
    {
        while (!m_stopping) {
            pollfd ready = {m_listen, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0)
                continue;
            const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_accepted;
            m_connections.emplace_back([this, fd] { Trickle(fd); });
        }
    }

    void Trickle(int fd)
    {
        const std::string head = "HTTP/1.1 200 OK\r\nX-Padding: ";
        for (std::size_t sent = 0; !m_stopping; ++sent) {
            const char byte = sent < head.size() ? head[sent] : 'x';
            if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1)
                break;
            for (int i = 0; i < 4 && !m_stopping; ++i)
                std::this_thread::sleep_for(milliseconds(50));
        }
        close(fd);
    }

    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;  // the acceptor's until it is joined
};

struct HardStopCase
{
    const char* name;
    int signalNumber;
    int jobs;
};

class CliHardStopTest : public CliFixture, public ::testing::WithParamInterface<HardStopCase>
{
};

// A service manager's SIGTERM (or a closed terminal's SIGHUP) while the
// cameras in progress trickle their replies, which would hold the tool for
// minutes: they get 5 s, then are given up (301 each), and the tool has
// ended with its log written within 10 s of the signal.
TEST_P(CliHardStopTest, EndsWithinTenSecondsWhateverTheCamerasDo)
{
    const int jobs = GetParam().jobs;
    TricklingCamera trickling;
    ASSERT_NE(trickling.Port(), 0);
    StartFleet({Camera("after", camsim::Auth::None, camsim::CardState::kMounted)});
    std::string cameras = "Fenrowtool\r\n";
    for (int i = 0; i < jobs; ++i)
        cameras += "127.0.0.1,admin,pw," + std::to_string(trickling.Port()) + "\r\n";
    cameras +=
        "127.0.0.1,admin," + std::string(kPassword) + "," + std::to_string(m_simulator->PortOf("after")) + "\r\n";
    fenrow::test::Sandbox::WriteFile(m_camerasPath, cameras);

    LimitedChild child(RunArgs(m_camerasPath, LogPath(), jobs), {});
    ASSERT_TRUE(child.Started());
    const auto reached = Clock::now() + seconds(30);
    while (trickling.Connections() < jobs && Clock::now() < reached)
        std::this_thread::sleep_for(milliseconds(10));
    ASSERT_EQ(trickling.Connections(), jobs);

    const auto signalled = Clock::now();
    ASSERT_EQ(kill(child.Pid(), GetParam().signalNumber), 0);
    const int status = child.Finish(seconds(40));
    const auto took = Clock::now() - signalled;
    EXPECT_EQ(status, 128 + GetParam().signalNumber) << child.Err();
    EXPECT_LT(took, seconds(10));
    EXPECT_GE(took, seconds(5)) << "the cameras in progress were not given their time";

    std::vector<long long> expected(static_cast<std::size_t>(jobs) + 2, 301);
    expected.front() = 1;
    expected.back() = 3;
    EXPECT_EQ(CodesOf(child.Out()), expected) << child.Out();
    EXPECT_TRUE(m_simulator->RequestsOf("after").empty());
    const auto log = SplitLines(ReadLog());
    ASSERT_EQ(log.size(), static_cast<std::size_t>(jobs) + 2) << ReadLog();
    EXPECT_NE(log.back().find("Processing canceled.(003)"), std::string::npos) << log.back();
}

const HardStopCase kHardStops[] = {
    {"TerminateOneJob", SIGTERM, 1},
    {"TerminateThreeJobs", SIGTERM, 3},
    {"HangUpOneJob", SIGHUP, 1},
};

INSTANTIATE_TEST_SUITE_P(Signals, CliHardStopTest, ::testing::ValuesIn(kHardStops),
                         [](const ::testing::TestParamInfo<HardStopCase>& info) { return info.param.name; });

// Ctrl+C keeps waiting for the camera in progress, however long past the
// hard stops' 5 s it takes.
TEST_F(CliFixture, InterruptStillFinishesACameraSlowerThanTheHardStopsGrace)
{
    auto slow = Camera("slow", camsim::Auth::None, camsim::CardState::kMounted);
    slow.delayMs = 6000;
    StartFleet({slow, Camera("after", camsim::Auth::None, camsim::CardState::kMounted)});
    LimitedChild child(RunArgs(m_camerasPath, LogPath(), 1), {});
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(AllAsked(*m_simulator, {"slow"}));
    ASSERT_EQ(kill(child.Pid(), SIGINT), 0);

    EXPECT_EQ(child.Finish(seconds(60)), CliExit::kInterrupted) << child.Err();
    EXPECT_EQ(CodesOf(child.Out()), (std::vector<long long>{1, 5, 3})) << child.Out();
    EXPECT_TRUE(m_simulator->RequestsOf("after").empty());
}

// ---- No thread to spare ----

// Every thread's stack is as large as the main thread's limit, and that is
// more than the address space allowed: no thread can start, so the run
// works on the only thread there is, and the stop signals must still reach
// it.
const std::vector<Limit> kNoThreads = {
    {RLIMIT_STACK, 1024ul * 1024 * 1024, RLIM_INFINITY},
    {RLIMIT_AS, 768ul * 1024 * 1024, RLIM_INFINITY},
};

struct NoThreadCase
{
    const char* name;
    bool trickling;            // the first camera trickles; otherwise it takes 3 s
    std::vector<int> signals;  // sent 300 ms apart
    int status;
    std::vector<long long> codes;
    int atLeastSeconds;  // from the first signal to the end
    int withinSeconds;
};

class CliNoThreadTest : public CliFixture, public ::testing::WithParamInterface<NoThreadCase>
{
};

TEST_P(CliNoThreadTest, StopSignalsStillStopTheRun)
{
    if (fenrow::test::kAddressSanitizer)
        GTEST_SKIP() << fenrow::test::kNoAddressSpaceLimitUnderSanitizer;
    const NoThreadCase& c = GetParam();
    TricklingCamera trickling;
    ASSERT_NE(trickling.Port(), 0);
    auto slow = Camera("slow", camsim::Auth::None, camsim::CardState::kMounted);
    slow.delayMs = 1500;
    StartFleet({slow, Camera("after", camsim::Auth::None, camsim::CardState::kMounted)});
    const auto line = [](uint16_t port, const char* password) {
        return "127.0.0.1,admin," + std::string(password) + "," + std::to_string(port) + "\r\n";
    };
    fenrow::test::Sandbox::WriteFile(
        m_camerasPath, "Fenrowtool\r\n" +
                           (c.trickling ? line(trickling.Port(), "pw") : line(m_simulator->PortOf("slow"), kPassword)) +
                           line(m_simulator->PortOf("after"), kPassword));

    LimitedChild child(RunArgs(m_camerasPath, LogPath(), 4), kNoThreads);
    ASSERT_TRUE(child.Started());
    const auto reached = Clock::now() + seconds(30);
    while (trickling.Connections() == 0 && m_simulator->RequestsOf("slow").empty() && Clock::now() < reached)
        std::this_thread::sleep_for(milliseconds(10));
    ASSERT_LT(Clock::now(), reached) << "the run never reached the first camera: " << child.Err();
    ASSERT_EQ(ThreadCountOf(child.Pid()), 1) << "the limits left room for threads";

    const auto signalled = Clock::now();
    for (std::size_t i = 0; i < c.signals.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(milliseconds(300));
        ASSERT_EQ(kill(child.Pid(), c.signals[i]), 0);
    }
    const int status = child.Finish(seconds(40));
    const auto took = Clock::now() - signalled;
    EXPECT_EQ(status, c.status) << child.Err();
    EXPECT_GE(took, seconds(c.atLeastSeconds));
    EXPECT_LT(took, seconds(c.withinSeconds));
    EXPECT_EQ(CodesOf(child.Out()), c.codes) << child.Out();
    EXPECT_TRUE(m_simulator->RequestsOf("after").empty());
    EXPECT_EQ(SplitLines(ReadLog()).size(), c.codes.size()) << ReadLog();
}

// A name other than localhost (which curl answers itself) that the hosts
// file gives a loopback address, and that address; empty when there is none.
std::pair<std::string, std::string> LoopbackNameFromHostsFile()
{
    std::ifstream hosts("/etc/hosts");
    for (std::string line; std::getline(hosts, line);) {
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string address;
        fields >> address;
        if (address.rfind("127.", 0) != 0)
            continue;
        for (std::string name; fields >> name;) {
            const bool local =
                name == "localhost" || (name.size() > 10 && name.rfind(".localhost") == name.size() - 10);
            if (!local && name.size() <= 63)
                return {name, address};
        }
    }
    return {};
}

// A camera known by name: curl would look the name up on a thread of its
// own, and the tool has none to spare, so it looks the name up itself.
TEST_F(CliFixture, ACameraKnownByNameIsReachedWithoutAThreadToSpare)
{
    if (fenrow::test::kAddressSanitizer)
        GTEST_SKIP() << fenrow::test::kNoAddressSpaceLimitUnderSanitizer;
    const auto [name, address] = LoopbackNameFromHostsFile();
    if (name.empty())
        GTEST_SKIP() << "no name but localhost has a loopback address in /etc/hosts";
    auto camera = Camera("named", camsim::Auth::Digest, camsim::CardState::kMounted);
    camera.address = address;
    StartFleet({camera});
    const std::string line = name + ",admin," + kPassword + "," + std::to_string(m_simulator->PortOf("named"));
    fenrow::test::Sandbox::WriteFile(m_camerasPath, "Fenrowtool\r\n" + line + "\r\n");

    LimitedChild child(RunArgs(m_camerasPath, LogPath(), 4), kNoThreads);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Finish(seconds(60)), CliExit::kOk) << child.Err();
    EXPECT_EQ(CodesOf(child.Out()), (std::vector<long long>{1, 5, 2})) << child.Out();
    EXPECT_FALSE(m_simulator->RequestsOf("named").empty());
}

const NoThreadCase kNoThreadCases[] = {
    {"InterruptFinishesTheCamera", false, {SIGINT}, 128 + SIGINT, {1, 5, 3}, 0, 30},
    {"SecondInterruptGivesUp", true, {SIGINT, SIGINT}, 128 + SIGINT, {1, 301, 3}, 0, 10},
    {"TerminateGivesUpAfterTheGrace", true, {SIGTERM}, 128 + SIGTERM, {1, 301, 3}, 5, 10},
};

INSTANTIATE_TEST_SUITE_P(Signals, CliNoThreadTest, ::testing::ValuesIn(kNoThreadCases),
                         [](const ::testing::TestParamInfo<NoThreadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace clitest
