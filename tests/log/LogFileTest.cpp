// The pending text and the log-file step: append-only, nothing lost, nothing
// written twice.
#include "core/log/LogFile.h"
#include "core/log/PendingLog.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <ostream>
#include <string>
#include <thread>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using fenrow::test::Sandbox;

// The first byte where the two texts differ, or npos when they are equal;
// keeps a failure message short for texts of many kilobytes.
std::size_t FirstDifference(const std::string& a, const std::string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return i;
    }
    return a.size() == b.size() ? std::string::npos : common;
}

std::string NumberedLine(int i)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "2024/01/01 00:00:00\tcam-%04d\tMounted.(009)\r\n", i);
    return buffer;
}

TEST(PendingLog, AppendSnapshotDropAndClear)
{
    PendingLog pending;
    EXPECT_TRUE(pending.Empty());
    pending.Append("one\r\n");
    pending.Append("two\r\n");
    EXPECT_FALSE(pending.Empty());
    EXPECT_EQ("one\r\ntwo\r\n", pending.Snapshot());

    pending.DropFront(5);
    EXPECT_EQ("two\r\n", pending.Snapshot());
    pending.DropFront(1000);
    EXPECT_EQ("", pending.Snapshot());
    EXPECT_TRUE(pending.Empty());

    pending.Append("three\r\n");
    pending.Clear();
    EXPECT_TRUE(pending.Empty());
}

TEST(AppendToLogFile, CreatesAFileThatDoesNotExist)
{
    Sandbox sandbox;
    const std::string path = sandbox.File("new.log");
    ASSERT_FALSE(Sandbox::Exists(path));
    EXPECT_TRUE(AppendToLogFile(path, "first\r\n").written);
    EXPECT_EQ("first\r\n", Sandbox::ReadFile(path));
}

TEST(AppendToLogFile, AppendsAndNeverTruncates)
{
    Sandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    Sandbox::WriteFile(path, "older run\r\n");
    EXPECT_TRUE(AppendToLogFile(path, "a\r\n").written);
    EXPECT_TRUE(AppendToLogFile(path, "").written);
    EXPECT_TRUE(AppendToLogFile(path, std::string("b\0c\r\n", 5)).written);
    EXPECT_EQ(std::string("older run\r\na\r\nb\0c\r\n", 19), Sandbox::ReadFile(path));
}

TEST(AppendToLogFile, EmptyTextStillCreatesTheFile)
{
    Sandbox sandbox;
    const std::string path = sandbox.File("empty.log");
    EXPECT_TRUE(AppendToLogFile(path, "").written);
    EXPECT_TRUE(Sandbox::Exists(path));
    EXPECT_EQ("", Sandbox::ReadFile(path));
}

#ifndef _WIN32
// The system's reasons, special files and size limits: POSIX only.

TEST(AppendToLogFile, FailsForPathsThatCannotBeWrittenAndSaysWhy)
{
    Sandbox sandbox;
    const std::string regularFile = sandbox.File("plain");
    Sandbox::WriteFile(regularFile, "x");
    // A parent that is a regular file fails even for root.
    const struct
    {
        std::string path;
        const char* reason;
    } cases[] = {
        {regularFile + "/Fenrowtool.log", "Not a directory"},
        {sandbox.Path(), "Is a directory"},
        {sandbox.File("missing-folder/Fenrowtool.log"), "No such file or directory"},
        {"", "No such file or directory"},
        {sandbox.File(std::string("a\0b", 3)), "No such file or directory"},
    };
    for (const auto& c : cases) {
        const LogAppendResult result = AppendToLogFile(c.path, "line\r\n");
        EXPECT_FALSE(result.written) << c.path;
        EXPECT_EQ(c.reason, result.reason) << c.path;
        EXPECT_FALSE(result.tornLine) << c.path;
    }
    EXPECT_EQ("x", Sandbox::ReadFile(regularFile));
    EXPECT_FALSE(Sandbox::Exists(sandbox.File("a")));
}

// Something that is not a regular file where the log should be: each is
// refused at once, never waited on and never written to.
struct SpecialFileCase
{
    const char* name;
    // Plants the file at path; returns a descriptor to close afterwards,
    // or -1. False when the system does not allow it.
    bool (*plant)(const std::string& path, int& keep);
};

bool PlantFifo(const std::string& path, int& keep)
{
    keep = -1;
    return mkfifo(path.c_str(), 0600) == 0;
}

// A reader is waiting: a blocking open would succeed, and the write would
// go to whoever reads.
bool PlantFifoWithReader(const std::string& path, int& keep)
{
    keep = -1;
    if (mkfifo(path.c_str(), 0600) != 0)
        return false;
    keep = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return keep >= 0;
}

bool PlantSocket(const std::string& path, int& keep)
{
    keep = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (keep < 0 || path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    return bind(keep, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool PlantNullDeviceLink(const std::string& path, int& keep)
{
    keep = -1;
    return symlink("/dev/null", path.c_str()) == 0;
}

void PrintTo(const SpecialFileCase& c, std::ostream* os)
{
    *os << c.name;
}

const SpecialFileCase kSpecialFiles[] = {
    {"FifoWithoutReader", PlantFifo},
    {"FifoWithReader", PlantFifoWithReader},
    {"Socket", PlantSocket},
    {"LinkToCharacterDevice", PlantNullDeviceLink},
};

class SpecialLogFile : public ::testing::TestWithParam<SpecialFileCase>
{
};

TEST_P(SpecialLogFile, IsRefusedAtOnceAsNotARegularFile)
{
    Sandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    int keep = -1;
    ASSERT_TRUE(GetParam().plant(path, keep)) << std::strerror(errno);

    auto append = std::async(std::launch::async, [&path] { return AppendToLogFile(path, "line\r\n"); });
    if (append.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let a blocked open go before failing, so the test can end.
        const int unblock = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        append.wait();
        if (unblock >= 0)
            close(unblock);
        if (keep >= 0)
            close(keep);
        FAIL() << "the append waited for a reader";
    }
    const LogAppendResult result = append.get();
    EXPECT_FALSE(result.written);
    EXPECT_EQ("Not a regular file", result.reason);
    if (keep >= 0) {
        char buffer[16];
        EXPECT_LE(read(keep, buffer, sizeof buffer), 0) << "bytes reached the reader";
        close(keep);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialLogFile, ::testing::ValuesIn(kSpecialFiles),
                         [](const ::testing::TestParamInfo<SpecialFileCase>& info) { return info.param.name; });

// Lets a test make writes fail past a file size: the write that crosses it
// is cut short, the next fails with EFBIG (and raises SIGXFSZ on the writing
// thread, which onExceed then handles). Restores the limit when it goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes, void (*onExceed)(int) = SIG_IGN)
    {
        m_previousHandler = std::signal(SIGXFSZ, onExceed);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool Set() const { return m_set; }

private:
    rlimit m_previous = {};
    void (*m_previousHandler)(int) = nullptr;
    bool m_set = false;
};

TEST(AppendToLogFile, AFailedAppendLeavesNothingOfItBehind)
{
    Sandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    const std::string older = "2026/12/14 08:49:02\tcam1\tMounted.(005)\t1024 / 7456\r\n";
    const std::string line = "2026/12/14 08:50:00\t\t\tProcessing started.(001)\r\n";
    Sandbox::WriteFile(path, older);
    {
        // Room for a few bytes of the line only: the write is torn.
        FileSizeLimit limit(older.size() + 7);
        ASSERT_TRUE(limit.Set());
        const LogAppendResult result = AppendToLogFile(path, line);
        EXPECT_FALSE(result.written);
        EXPECT_EQ("File too large", result.reason);
        EXPECT_FALSE(result.tornLine);
    }
    EXPECT_EQ(older, Sandbox::ReadFile(path));

    ASSERT_TRUE(AppendToLogFile(path, line).written);
    EXPECT_EQ(older + line, Sandbox::ReadFile(path));
}

// Another process's hold on the log file: an exclusive advisory lock through
// an open of its own, as a second copy of the program takes it.
class PeerLock
{
public:
    // operation: LOCK_EX as a peer's append takes it, LOCK_SH as a reader
    // might.
    explicit PeerLock(const std::string& path, int operation = LOCK_EX) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        m_held = m_fd >= 0 && flock(m_fd, operation | LOCK_NB) == 0;
    }
    ~PeerLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    PeerLock(const PeerLock&) = delete;
    PeerLock& operator=(const PeerLock&) = delete;
    bool Held() const { return m_held; }
    void Release()
    {
        flock(m_fd, LOCK_UN);
        m_held = false;
    }

private:
    int m_fd;
    bool m_held = false;
};

// For the SIGXFSZ handler below: another open of the log file, and whether
// it could take the lock while the append was failing.
int g_peerFd = -1;
volatile std::sig_atomic_t g_peerGotLock = -1;

void TryPeerLock(int)
{
    g_peerGotLock = flock(g_peerFd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
}

// The failing write is where a peer's lines could slip in before the
// cut-back: the lock must be held there.
TEST(AppendToLogFile, OtherProcessesAreKeptOutWhileAnAppendFails)
{
    Sandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    const std::string older = "older\r\n";
    Sandbox::WriteFile(path, older);
    g_peerFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(g_peerFd, 0);
    g_peerGotLock = -1;
    {
        FileSizeLimit limit(older.size() + 7, TryPeerLock);
        ASSERT_TRUE(limit.Set());
        const LogAppendResult result = AppendToLogFile(path, "2026/12/14 08:50:00\t\t\tProcessing started.(001)\r\n");
        EXPECT_FALSE(result.written);
        EXPECT_FALSE(result.tornLine);
    }
    EXPECT_EQ(0, g_peerGotLock) << "-1: the write never failed; 1: the file was not locked";
    EXPECT_EQ(older, Sandbox::ReadFile(path));
    close(g_peerFd);
    g_peerFd = -1;
}

// While another process holds the file, lines it appends may follow the
// length measured before the write, so a failed append must not be cut
// back: a part that reached the file stays as a torn line, and the next
// text starts on a new line. When nothing reached it, nothing is torn.
TEST(AppendToLogFile, AFailedAppendWithoutTheLockIsTornNotCutBack)
{
    const std::string older = "2026/12/14 08:49:02\tcam1\tMounted.(005)\t1024 / 7456\r\n";
    const std::string line = "2026/12/14 08:50:00\t\t\tProcessing started.(001)\r\n";
    const struct
    {
        std::size_t room;
        bool torn;
    } cases[] = {{7, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        Sandbox sandbox;
        const std::string path = sandbox.File("Fenrowtool.log");
        Sandbox::WriteFile(path, older);
        PeerLock peer(path);
        ASSERT_TRUE(peer.Held());
        {
            FileSizeLimit limit(older.size() + c.room);
            ASSERT_TRUE(limit.Set());
            const LogAppendResult result = AppendToLogFile(path, line, std::chrono::milliseconds(50));
            EXPECT_FALSE(result.written);
            EXPECT_EQ("File too large", result.reason);
            EXPECT_EQ(c.torn, result.tornLine);
        }
        const std::string kept = older + line.substr(0, c.room);
        EXPECT_EQ(kept, Sandbox::ReadFile(path));
        // Without the lock the file's end cannot be trusted, so only the
        // memory of the tear keeps the next text off it: an append with
        // nothing to write must not clear that memory.
        // A good append ends that memory: the one after it follows at once.
        ASSERT_TRUE(AppendToLogFile(path, "", std::chrono::milliseconds(50)).written);
        ASSERT_TRUE(AppendToLogFile(path, "next\r\n", std::chrono::milliseconds(50)).written);
        ASSERT_TRUE(AppendToLogFile(path, "last\r\n", std::chrono::milliseconds(50)).written);
        EXPECT_EQ(kept + (c.torn ? "\r\n" : "") + "next\r\nlast\r\n", Sandbox::ReadFile(path));
    }
}

// The memory of a torn line must not live in one process only: whoever
// left the file without a line end (another process whose append failed
// while the lock was held elsewhere, or anything else), the next append
// starts on a line of its own, under the lock, and leaves a CR that was
// already there to be completed.
TEST(AppendToLogFile, AFileLeftMidLineByAnotherProcessGetsALineEndFirst)
{
    const std::string older = "2026/12/14 08:49:02\tcam1\tMounted.(005)\t1024 / 7456\r\n";
    const std::string line = "2026/12/14 08:50:00\t\t\tProcessing started.(001)\r\n";
    const struct
    {
        const char* name;
        // Leaves the file at path as some other process would; returns its end.
        std::string (*tear)(const std::string& path, const std::string& line);
        const char* lineEnd;
    } cases[] = {
        {"an append torn in a child while the lock was held",
         [](const std::string& path, const std::string& line) {
             PeerLock peer(path);
             if (!peer.Held())
                 return std::string("no lock");
             const pid_t child = fork();
             if (child == 0) {
                 FileSizeLimit limit(Sandbox::ReadFile(path).size() + 7);
                 const LogAppendResult result = AppendToLogFile(path, line, std::chrono::milliseconds(50));
                 _exit(limit.Set() && result.tornLine ? 0 : 1);
             }
             int status = -1;
             if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                 return std::string("the child tore nothing");
             return line.substr(0, 7);
         },
         "\r\n"},
        {"a line without its end",
         [](const std::string& path, const std::string&) {
             const std::string part = "2026/12/14 08:49:59\tcam2";
             Sandbox::WriteFile(path, Sandbox::ReadFile(path) + part);
             return part;
         },
         "\r\n"},
        {"a line cut between CR and LF",
         [](const std::string& path, const std::string&) {
             const std::string part = "2026/12/14 08:49:59\tcam2\tMounted.(005)\r";
             Sandbox::WriteFile(path, Sandbox::ReadFile(path) + part);
             return part;
         },
         "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        const std::string path = sandbox.File("Fenrowtool.log");
        Sandbox::WriteFile(path, older);
        const std::string torn = c.tear(path, line);
        ASSERT_EQ(older + torn, Sandbox::ReadFile(path));

        ASSERT_TRUE(AppendToLogFile(path, "").written);
        EXPECT_EQ(older + torn, Sandbox::ReadFile(path)) << "an empty append changed the file";
        const LogAppendResult result = AppendToLogFile(path, line);
        EXPECT_TRUE(result.written);
        EXPECT_FALSE(result.tornLine);
        ASSERT_TRUE(AppendToLogFile(path, "next\r\n").written);
        EXPECT_EQ(older + torn + c.lineEnd + line + "next\r\n", Sandbox::ReadFile(path));
    }
}

// A peer that never lets go delays an append by the wait only; then the
// text goes in all the same. The lock the append wants is exclusive, so a
// peer's shared lock holds it up too; and the wait is the one asked for,
// also when it is longer than the usual one.
struct HeldFileCase
{
    const char* name;
    int peerLock;
    std::chrono::milliseconds wait;
};

void PrintTo(const HeldFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class AppendToHeldLogFile : public ::testing::TestWithParam<HeldFileCase>
{
};

const HeldFileCase kHeldFileCases[] = {
    {"ExclusivelyHeld", LOCK_EX, std::chrono::milliseconds(200)},
    {"HeldByAReader", LOCK_SH, std::chrono::milliseconds(200)},
    {"HeldLongerThanTheUsualWait", LOCK_EX, kLogLockWait + std::chrono::seconds(1)},
};

INSTANTIATE_TEST_SUITE_P(Peers, AppendToHeldLogFile, ::testing::ValuesIn(kHeldFileCases),
                         [](const ::testing::TestParamInfo<HeldFileCase>& info) { return info.param.name; });

TEST_P(AppendToHeldLogFile, IsDelayedOnlyForTheWait)
{
    Sandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    const std::string older = "older\r\n";
    const std::string line = "2026/12/14 08:50:00\t\t\tProcessing started.(001)\r\n";
    Sandbox::WriteFile(path, older);
    PeerLock peer(path, GetParam().peerLock);
    ASSERT_TRUE(peer.Held());
    const std::chrono::milliseconds kWait = GetParam().wait;
    const auto start = std::chrono::steady_clock::now();
    auto append = std::async(std::launch::async, [&] { return AppendToLogFile(path, line, kWait); });
    if (append.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        peer.Release();
        append.wait();
        FAIL() << "the append waited for the lock without end";
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const LogAppendResult result = append.get();
    EXPECT_TRUE(result.written);
    EXPECT_FALSE(result.tornLine);
    EXPECT_GE(elapsed, kWait) << "the append did not wait for the other process";
    EXPECT_EQ(older + line, Sandbox::ReadFile(path));
}

// A peer that lets go within the wait: the append takes the lock soon
// after, not at the end of the wait, and a failed append is cut back as
// usual. The bound sits far from both the hold and the wait, so a loaded
// machine cannot make it fail.
TEST(AppendToLogFile, ALockReleasedWithinTheWaitIsTaken)
{
    Sandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    const std::string older = "older\r\n";
    Sandbox::WriteFile(path, older);
    PeerLock peer(path);
    ASSERT_TRUE(peer.Held());
    constexpr std::chrono::milliseconds kHold(100);
    constexpr std::chrono::seconds kWait(20);
    constexpr std::chrono::seconds kSoonAfterTheHold(10);
    const auto start = std::chrono::steady_clock::now();
    std::thread releaser([&] {
        std::this_thread::sleep_for(kHold);
        peer.Release();
    });
    LogAppendResult result;
    {
        FileSizeLimit limit(older.size() + 7);
        if (limit.Set())
            result = AppendToLogFile(path, "2026/12/14 08:50:00\t\t\tProcessing started.(001)\r\n", kWait);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    releaser.join();
    EXPECT_GE(elapsed, kHold) << "the append did not wait for the other process";
    EXPECT_LT(elapsed, kSoonAfterTheHold) << "the append slept on after the other process let go";
    EXPECT_FALSE(result.written);
    EXPECT_EQ("File too large", result.reason);
    EXPECT_FALSE(result.tornLine);
    EXPECT_EQ(older, Sandbox::ReadFile(path));
}

// When the torn part cannot be cut off (here a file that may not shrink),
// the next text starts on a line of its own instead of being glued on; an
// append or a pending write with nothing to write in between changes
// nothing about that.
TEST(AppendToLogFile, ATornLineThatCannotBeCutIsFollowedByANewLine)
{
    const struct
    {
        const char* name;
        bool (*between)(const std::string& path);
    } cases[] = {
        {"nothing", [](const std::string&) { return true; }},
        {"an empty append", [](const std::string& path) { return AppendToLogFile(path, "").written; }},
        {"an empty pending write",
         [](const std::string& path) {
             PendingLog nothing;
             return WritePendingLog(nothing, path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = memfd_create("log", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        ASSERT_GE(fd, 0);
        const std::string older = "older\r\n";
        ASSERT_EQ(write(fd, older.data(), older.size()), static_cast<ssize_t>(older.size()));
        ASSERT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK), 0);
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        const std::string line = "2026/12/14 08:50:00\t\t\tProcessing started.(001)\r\n";
        {
            FileSizeLimit limit(older.size() + 7);
            ASSERT_TRUE(limit.Set());
            const LogAppendResult result = AppendToLogFile(path, line);
            EXPECT_FALSE(result.written);
            EXPECT_TRUE(result.tornLine);
        }
        EXPECT_TRUE(c.between(path));
        ASSERT_TRUE(AppendToLogFile(path, line).written);
        ASSERT_TRUE(AppendToLogFile(path, "next\r\n").written);
        EXPECT_EQ(older + line.substr(0, 7) + "\r\n" + line + "next\r\n", Sandbox::ReadFile(path));
        close(fd);
    }
}

#endif  // _WIN32

TEST(WritePendingLog, SuccessEmptiesThePendingText)
{
    Sandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    PendingLog pending;
    pending.Append("run 1 line 1\r\n");
    pending.Append("run 1 line 2\r\n");
    ASSERT_TRUE(WritePendingLog(pending, path));
    EXPECT_TRUE(pending.Empty());

    pending.Append("run 2 line 1\r\n");
    ASSERT_TRUE(WritePendingLog(pending, path));
    EXPECT_EQ("run 1 line 1\r\nrun 1 line 2\r\nrun 2 line 1\r\n", Sandbox::ReadFile(path));
}

TEST(WritePendingLog, FailureKeepsTheTextWholeForTheNextWrite)
{
    Sandbox sandbox;
    const std::string regularFile = sandbox.File("plain");
    Sandbox::WriteFile(regularFile, "x");
    const std::string badPath = regularFile + "/Fenrowtool.log";
    const std::string goodPath = sandbox.File("chosen.log");

    PendingLog pending;
    pending.Append("first\r\n");
    std::string reason;
    EXPECT_FALSE(WritePendingLog(pending, badPath, &reason));
#ifdef _WIN32
    EXPECT_FALSE(reason.empty());
#else
    EXPECT_EQ("Not a directory", reason);
#endif
    EXPECT_EQ("first\r\n", pending.Snapshot());

    pending.Append("second\r\n");
    EXPECT_FALSE(WritePendingLog(pending, badPath));
    EXPECT_EQ("first\r\nsecond\r\n", pending.Snapshot());

    EXPECT_TRUE(WritePendingLog(pending, goodPath));
    EXPECT_TRUE(pending.Empty());
    EXPECT_TRUE(WritePendingLog(pending, goodPath));
    EXPECT_EQ("first\r\nsecond\r\n", Sandbox::ReadFile(goodPath));
}

// The worker appends while the Save command writes: every line must reach
// the file exactly once, in order. The hook appends in the middle of every
// write, so the overlap happens each time rather than by chance.
TEST(WritePendingLog, ConcurrentAppendAndWriteLoseAndRepeatNothing)
{
    constexpr int kLines = 200;
    Sandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    PendingLog pending;
    std::string expected;
    int next = 0;
    auto appendNext = [&] {
        const std::string line = NumberedLine(next++);
        expected += line;
        pending.Append(line);
    };

    int appendsDuringWrites = 0;
    SetLogWrittenHookForTesting([&] {
        if (next < kLines) {
            appendNext();
            ++appendsDuringWrites;
        }
    });
    appendNext();
    int writes = 0;
    while (!pending.Empty() && writes < 2 * kLines) {
        EXPECT_TRUE(WritePendingLog(pending, path));
        ++writes;
    }
    SetLogWrittenHookForTesting({});

    EXPECT_EQ(kLines - 1, appendsDuringWrites);
    EXPECT_TRUE(pending.Empty());
    const std::string written = Sandbox::ReadFile(path);
    EXPECT_EQ(expected.size(), written.size());
    EXPECT_EQ(std::string::npos, FirstDifference(expected, written));
}

// A write that comes while another is on the file waits for it, and then
// finds the other's text gone from the pending text. The hook starts it at
// the worst moment: the first text is in the file but still pending.
TEST(WritePendingLog, AWriteDuringAnotherWaitsForIt)
{
    Sandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    PendingLog pending;
    pending.Append("line\r\n");
    std::future<bool> second;
    bool secondFinishedDuringFirst = false;
    int hookCalls = 0;
    SetLogWrittenHookForTesting([&] {
        if (hookCalls++ != 0)
            return;
        second = std::async(std::launch::async, [&] { return WritePendingLog(pending, path); });
        // Long enough for a write that does not wait to be done.
        secondFinishedDuringFirst = second.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    });
    EXPECT_TRUE(WritePendingLog(pending, path));
    ASSERT_TRUE(second.valid());
    EXPECT_TRUE(second.get());
    SetLogWrittenHookForTesting({});
    EXPECT_FALSE(secondFinishedDuringFirst);
    EXPECT_EQ("line\r\n", Sandbox::ReadFile(path));
    EXPECT_TRUE(pending.Empty());
}

// The automatic write and the Save command on two threads: the file step
// never interleaves, so the file holds each line once.
TEST(WritePendingLog, TwoWritersNeverWriteALineTwice)
{
    constexpr int kLines = 2000;
    Sandbox sandbox;
    const std::string path = sandbox.File("Fenrowtool.log");
    PendingLog pending;
    std::string expected;
    for (int i = 0; i < kLines; ++i) {
        expected += NumberedLine(i);
        pending.Append(NumberedLine(i));
    }
    auto writeTillEmpty = [&] {
        for (int i = 0; i < 100 && !pending.Empty(); ++i)
            EXPECT_TRUE(WritePendingLog(pending, path));
    };
    std::thread first(writeTillEmpty);
    std::thread second(writeTillEmpty);
    first.join();
    second.join();
    EXPECT_TRUE(pending.Empty());
    const std::string written = Sandbox::ReadFile(path);
    EXPECT_EQ(expected.size(), written.size());
    EXPECT_EQ(std::string::npos, FirstDifference(expected, written));
}

TEST(DefaultLogPath, JoinsFolderAndFileName)
{
#ifdef _WIN32
    EXPECT_EQ("C:\\Users\\admin\\Fenrowtool.log", DefaultLogPath("C:\\Users\\admin"));
    // The root keeps its doubled separator, which the file system accepts.
    EXPECT_EQ("C:\\\\Fenrowtool.log", DefaultLogPath("C:\\"));
#else
    EXPECT_EQ("/home/admin/Fenrowtool.log", DefaultLogPath("/home/admin"));
    // The root keeps its doubled separator, which the file system accepts.
    EXPECT_EQ("//Fenrowtool.log", DefaultLogPath("/"));
#endif
    // No folder: the bare name, never the file-system root.
    EXPECT_EQ("Fenrowtool.log", DefaultLogPath(""));
}

}  // namespace
