// The standalone server: starts the demo fleet, writes the camera file and
// the ready file, serves, and ends cleanly on SIGTERM.

#include "tests/camsim/TestClient.h"
#include "tests/support/Sanitizer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared here because posix_spawn passes the current environment on to the child.
extern char** environ;

namespace camsim::test {
namespace {

namespace fs = std::filesystem;

// Reads a whole file as bytes. A file that cannot be opened yields an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts args[0] with args as its argv. The file actions open output as the child's stdout,
// truncating it, and copy that onto stderr, so both streams land in one file the tests read back.
// Returns -1 when posix_spawn fails.
pid_t Spawn(std::vector<std::string> args, const fs::path& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The argv entries point into the strings owned by args, which is taken by value and lives
    // until posix_spawn returns. The trailing nullptr ends the array, as exec requires.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn, unlike posix_spawnp, does not search PATH, so argv[0] must be a usable path to
    // the executable.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A spawned simulator, killed and reaped when it goes unless already waited
// for, so a failed assertion or an exception never leaves it running.
class ChildProcess
{
public:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
    ~ChildProcess()
    {
        // Only a live child is killed. Wait sets m_pid to -1, so a child that was already reaped
        // is not signalled again.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }

    // The exit code, or 128 plus the signal that ended it; -1 when there is
    // no child to wait for.
    int Wait()
    {
        if (m_pid <= 0)
            return -1;
        int status = 0;
        pid_t reaped;
        do {
            // Retries when a signal interrupts waitpid. Any other failure still clears m_pid, so
            // the destructor does not wait twice. For example, a child ended by SIGTERM (15)
            // returns 143.
            reaped = ::waitpid(m_pid, &status, 0);
        } while (reaped < 0 && errno == EINTR);
        m_pid = -1;
        if (reaped < 0)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_pid;
};

int WaitExit(pid_t pid)
{
    // Reaps a child without keeping an owner for it. A pid of -1 from a failed Spawn returns -1.
    return ChildProcess(pid).Wait();
}

class Executable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory name carries the process id, so test binaries running side by side do not
        // share files.
        m_dir = fs::temp_directory_path() / ("camsim-exe-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(Executable, ServesTheDemoFleetUntilSigterm)
{
    const fs::path ready = m_dir / "ready";
    const fs::path cameras = m_dir / "cameras.csv";
    const fs::path output = m_dir / "out.txt";
    // With --base-port 0 the ports are chosen at run time, so the camera file written by the child
    // is the only place the test learns them.
    ChildProcess child(Spawn({FENROW_CAMSIM_EXE, "--demo", "--base-port", "0", "--write-camera-file", cameras.string(),
                              "--ready-file", ready.string()},
                             output));
    ASSERT_GT(child.Pid(), 0);
    // The ready file shows that startup has finished. On a timeout the child is killed and reaped
    // before FAIL, so its output file is complete when printed.
    const bool started = Eventually([&] { return fs::exists(ready); });
    if (!started) {
        ::kill(child.Pid(), SIGKILL);
        child.Wait();
        FAIL() << ReadAll(output);
    }
    EXPECT_EQ(ReadAll(ready), "ready\n");
    const std::string listing = ReadAll(output);
    EXPECT_NE(listing.find("mounted "), std::string::npos) << listing;
    EXPECT_NE(listing.find("OCL-X999"), std::string::npos) << listing;
    // The output ends with "ready\n", so that line is printed after the camera listing.
    EXPECT_EQ(listing.substr(listing.size() - 6), "ready\n");

    // The first camera of the file is the mounted Digest camera.
    std::istringstream lines(ReadAll(cameras));
    std::string line;
    std::getline(lines, line);
    // std::getline splits on '\n' only, so each line of this CRLF file keeps its trailing '\r'.
    EXPECT_EQ(line, "Fenrowtool\r");
    std::getline(lines, line);  // comment
    std::getline(lines, line);
    // The host is the text before the first comma and the port the text after the last. A comma
    // inside the password therefore cannot shift the port.
    const std::string host = line.substr(0, line.find(','));
    const uint16_t port = static_cast<uint16_t>(std::stoi(line.substr(line.rfind(',') + 1)));
    CurlReply reply = CurlGet(port, "/cgi-bin/cardctrl?i=1", "root", "pass", 5000, host);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.substr(0, 6), "sdst=2");

    ASSERT_EQ(::kill(child.Pid(), SIGTERM), 0);
    EXPECT_EQ(child.Wait(), 0);
    // After the clean exit, nothing listens on the camera's port.
    EXPECT_FALSE(RawExchange(port, GetRequest("/")).connected);
}

// The address space a process has mapped, in bytes; 0 when unknown.
rlim_t MappedBytesOf(pid_t pid)
{
    // The kernel reports VmSize in kB. A line "VmSize:   123456 kB" gives 123456 * 1024 bytes,
    // because stoull skips the leading blanks and stops at " kB".
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    }
    return 0;
}

// A connection whose thread cannot start (no address space left for its
// stack) is closed unanswered; the simulator serves on, and once the limit
// is lifted it answers again.
TEST_F(Executable, ClosesAConnectionWithoutAThreadAndServesOn)
{
    if (fenrow::test::kAddressSanitizer)
        GTEST_SKIP() << fenrow::test::kNoAddressSpaceLimitUnderSanitizer;
    const fs::path ready = m_dir / "ready";
    const fs::path cameras = m_dir / "cameras.csv";
    const fs::path output = m_dir / "out.txt";
    ChildProcess child(Spawn({FENROW_CAMSIM_EXE, "--demo", "--base-port", "0", "--write-camera-file", cameras.string(),
                              "--ready-file", ready.string()},
                             output));
    ASSERT_GT(child.Pid(), 0);
    ASSERT_TRUE(Eventually([&] { return fs::exists(ready); })) << ReadAll(output);
    std::istringstream lines(ReadAll(cameras));
    std::string line;
    for (int i = 0; i < 3; ++i)
        std::getline(lines, line);  // the marker, a comment, the first camera
    const std::string host = line.substr(0, line.find(','));
    const uint16_t port = static_cast<uint16_t>(std::stoi(line.substr(line.rfind(',') + 1)));

    // Less room than one thread's stack, which is megabytes.
    const rlim_t mapped = MappedBytesOf(child.Pid());
    ASSERT_GT(mapped, 0u);
    // The soft limit is only 256 KiB above what is mapped now. The hard limit stays unbounded, so
    // the soft limit can be lifted again later.
    const rlimit tight = {mapped + 256 * 1024, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(child.Pid(), RLIMIT_AS, &tight, nullptr), 0);
    // Each of three connections in a row is accepted, then closed with no byte sent. Repeating
    // shows that one failed start does not stop the next accept.
    for (int i = 0; i < 3; ++i) {
        const RawReply refused = RawExchange(port, GetRequest("/cgi-bin/cardctrl?i=1"), 5000, 1024, host);
        EXPECT_TRUE(refused.connected);
        EXPECT_EQ(refused.bytes, "");
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so this checks the simulator
    // survived the failed thread starts.
    ASSERT_EQ(::waitpid(child.Pid(), &status, WNOHANG), 0) << "the simulator ended with status " << status;

    const rlimit lifted = {RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(child.Pid(), RLIMIT_AS, &lifted, nullptr), 0);
    // Once the limit is lifted, the same camera answers an authenticated request again.
    const CurlReply reply = CurlGet(port, "/cgi-bin/cardctrl?i=1", "root", "pass", 5000, host);
    EXPECT_EQ(reply.status, 200);
    ASSERT_EQ(::kill(child.Pid(), SIGTERM), 0);
    EXPECT_EQ(child.Wait(), 0);
}

TEST_F(Executable, RefusesBadArgumentsAndBadFleets)
{
    const fs::path output = m_dir / "out.txt";
    // A command-line error exits with 2 and prints usage text. A port above 65535 also exits with
    // 2.
    EXPECT_EQ(WaitExit(Spawn({FENROW_CAMSIM_EXE, "--no-such-option"}, output)), 2);
    EXPECT_NE(ReadAll(output).find("Usage: fenrow-camsim"), std::string::npos);
    EXPECT_EQ(WaitExit(Spawn({FENROW_CAMSIM_EXE, "--base-port", "70000"}, output)), 2);

    const fs::path fleet = m_dir / "fleet.ini";
    std::ofstream(fleet) << "[camera a]\naddress = 192.0.2.1\n";
    EXPECT_EQ(WaitExit(Spawn({FENROW_CAMSIM_EXE, "--fleet", fleet.string()}, output)), 1);
    EXPECT_NE(ReadAll(output).find("not a loopback address"), std::string::npos) << ReadAll(output);

    // --help exits with 0, and its text lists the camera-file option.
    EXPECT_EQ(WaitExit(Spawn({FENROW_CAMSIM_EXE, "--help"}, output)), 0);
    EXPECT_NE(ReadAll(output).find("--write-camera-file PATH"), std::string::npos);
}

}  // namespace
}  // namespace camsim::test
