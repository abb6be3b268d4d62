// The journal beside the log file: a run's lines on disk as they come, gone
// once they are in the log file, and recovered by the next write of that
// file when the run was killed; a journal still in use is never touched.
#include "core/log/LogFile.h"
#include "core/log/OperationLog.h"
#include "core/platform/HeldFile.h"
#include "tests/support/English.h"
#include "tests/support/FixedClock.h"
#include "tests/support/RecordingLogView.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using fenrow::test::Sandbox;

const fenrow::platform::LocalTime kRunTime{2026, 12, 14, 8, 50, 0};

constexpr char kStarted[] = "2026/12/14 08:50:00\t\t\tProcessing started.(001)\r\n";
constexpr char kMounted[] =
    "2026/12/14 08:50:00\tcam1\tMounted.(005)\t1 / 7\tCan Save\tCan Save\tCan Save\tCan Save\tCan Save\r\n";
constexpr char kCompleted[] = "2026/12/14 08:50:00\t\t\tProcessing completed.(002)\r\n";
// A killed run's lines end as a stopped run's do, at the time of the
// recovering write.
constexpr char kCanceled[] = "2026/12/14 08:50:00\t\tProcessing canceled.(003)\r\n";

// The names of the files of folder whose names start with prefix. Names,
// not paths: the sandbox and the system join a folder and a name with
// different separators on Windows.
std::vector<std::string> FilesOf(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const std::string& path : fenrow::platform::FilesStartingWith(folder, prefix))
        names.push_back(fenrow::platform::FileNameOfPath(path));
    return names;
}

// The file names of paths, to compare with FilesOf.
std::vector<std::string> NamesOf(std::initializer_list<std::string> paths)
{
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(fenrow::platform::FileNameOfPath(path));
    return names;
}

// A run of one camera over an operation log, as the hosts drive it.
class JournalRun
{
public:
    explicit JournalRun(const std::string& logPath) : m_log(fenrow::test::English(), m_view)
    {
        m_log.Pending().KeepJournalBeside(logPath);
        m_log.ResetForRun();
    }
    void Start() { m_log.AddRunEntry(LogCode::Started, ""); }
    void Camera() { m_log.AddCardInfoEntry("cam1", CardState::Mounted, 7456, 1024, 0); }
    void Complete() { m_log.AddRunEntry(LogCode::Completed, ""); }
    PendingLog& Pending() { return m_log.Pending(); }
    // The log-file lines of the rows the view was shown, as the file had
    // them before there was a journal.
    std::string Lines() const
    {
        std::string lines;
        for (const LogRow& row : m_view.Rows())
            lines += FormatLogLine(row);
        return lines;
    }

private:
    fenrow::test::RecordingLogView m_view;
    OperationLog m_log;
};

TEST(LogJournal, HoldsTheLinesOnDiskUntilTheyAreInTheLogFileThenGoes)
{
    Sandbox sandbox;
    fenrow::test::FixedClock clock(kRunTime);
    const std::string logPath = sandbox.File("Fenrowtool.log");
    Sandbox::WriteFile(logPath, "older\r\n");
    std::promise<void> synced;
    bool syncedOnce = false;
    SetJournalSyncedHookForTesting([&] {
        if (!syncedOnce)
            synced.set_value();
        syncedOnce = true;
    });

    JournalRun run(logPath);
    EXPECT_EQ("", run.Pending().JournalPathForTesting()) << "a journal before the first line";
    run.Start();
    const std::string journal = run.Pending().JournalPathForTesting();
    ASSERT_EQ(NamesOf({journal}), FilesOf(sandbox.Path(), "Fenrowtool.log.fenrow-journal-"));
    EXPECT_EQ(kStarted, Sandbox::ReadFile(journal));
    run.Camera();
    EXPECT_EQ(std::string(kStarted) + kMounted, Sandbox::ReadFile(journal));
    EXPECT_EQ(std::future_status::ready, synced.get_future().wait_for(std::chrono::seconds(30)))
        << "the journal never reached the disk";
    SetJournalSyncedHookForTesting({});
    run.Complete();
    EXPECT_EQ(std::string(kStarted) + kMounted + kCompleted, Sandbox::ReadFile(journal));

    ASSERT_TRUE(WritePendingLog(run.Pending(), logPath));
    // Byte for byte what the log file always got: the rows' lines, nothing
    // of the journal.
    EXPECT_EQ("older\r\n" + run.Lines(), Sandbox::ReadFile(logPath));
    EXPECT_EQ(std::string(kStarted) + kMounted + kCompleted, run.Lines());
    EXPECT_FALSE(Sandbox::Exists(journal));
    EXPECT_EQ("", run.Pending().JournalPathForTesting());
    EXPECT_EQ(NamesOf({logPath}), FilesOf(sandbox.Path(), ""));
}

// A failed write keeps the journal whole; a write of part of the text
// (lines that came during it stay pending) leaves just that part in it.
TEST(LogJournal, HoldsWhatIsStillPendingAfterEachWrite)
{
    Sandbox sandbox;
    fenrow::test::FixedClock clock(kRunTime);
    const std::string logPath = sandbox.File("Fenrowtool.log");
    Sandbox::WriteFile(sandbox.File("plain"), "x");
    JournalRun run(logPath);
    run.Start();
    const std::string journal = run.Pending().JournalPathForTesting();

    EXPECT_FALSE(WritePendingLog(run.Pending(), sandbox.File("plain/Fenrowtool.log")));
    EXPECT_EQ(kStarted, Sandbox::ReadFile(journal));

    SetLogWrittenHookForTesting([&] { run.Camera(); });
    ASSERT_TRUE(WritePendingLog(run.Pending(), logPath));
    SetLogWrittenHookForTesting({});
    EXPECT_EQ(kStarted, Sandbox::ReadFile(logPath));
    EXPECT_EQ(kMounted, Sandbox::ReadFile(journal));

    run.Pending().Clear();
    EXPECT_FALSE(Sandbox::Exists(journal));
}

struct RecoveryCase
{
    const char* name;
    std::string journal;    // what a killed run left
    std::string recovered;  // what goes before the next run's lines
};

void PrintTo(const RecoveryCase& c, std::ostream* os)
{
    *os << c.name;
}

const RecoveryCase kRecoveryCases[] = {
    {"CutShort", std::string(kStarted) + kMounted, std::string(kStarted) + kMounted + kCanceled},
    {"CutShortAfterItsStart", kStarted, std::string(kStarted) + kCanceled},
    {"EndedByItsCompletion", std::string(kStarted) + kMounted + kCompleted,
     std::string(kStarted) + kMounted + kCompleted},
    {"EndedByItsCancel", std::string(kStarted) + kCanceled, std::string(kStarted) + kCanceled},
    {"TornInItsLastLine", std::string(kStarted) + "2026/12/14 08:50:00\tcam", std::string(kStarted) + kCanceled},
    {"CutBetweenCrAndLf", std::string(kStarted) + kMounted + "2026/12/14\r",
     std::string(kStarted) + kMounted + kCanceled},
    {"Empty", "", ""},
};

class JournalRecoveryTest : public ::testing::TestWithParam<RecoveryCase>
{
};

INSTANTIATE_TEST_SUITE_P(Journals, JournalRecoveryTest, ::testing::ValuesIn(kRecoveryCases),
                         [](const ::testing::TestParamInfo<RecoveryCase>& info) { return info.param.name; });

TEST_P(JournalRecoveryTest, ComesBeforeTheNextRunsLinesAndGoes)
{
    Sandbox sandbox;
    fenrow::test::FixedClock clock(kRunTime);
    const std::string logPath = sandbox.File("Fenrowtool.log");
    Sandbox::WriteFile(logPath, "older\r\n");
    // Nobody holds it: its run was killed.
    const std::string killed = sandbox.File("Fenrowtool.log.fenrow-journal-Kil1ed");
    Sandbox::WriteFile(killed, GetParam().journal);
    // A journal of another log file in the same folder is not this one's.
    const std::string other = sandbox.File("Other.log.fenrow-journal-0ther0");
    Sandbox::WriteFile(other, kStarted);

    JournalRun run(logPath);
    run.Start();
    run.Complete();
    ASSERT_TRUE(WritePendingLog(run.Pending(), logPath));

    EXPECT_EQ("older\r\n" + GetParam().recovered + run.Lines(), Sandbox::ReadFile(logPath));
    EXPECT_FALSE(Sandbox::Exists(killed));
    EXPECT_EQ(kStarted, Sandbox::ReadFile(other));
    EXPECT_EQ(NamesOf({other}), FilesOf(sandbox.Path(), "Other.log"));
    EXPECT_EQ(NamesOf({logPath}), FilesOf(sandbox.Path(), "Fenrowtool.log"));
}

// Two killed runs' journals: the older first, each ended by itself.
TEST(JournalRecovery, TakesSeveralJournalsOldestFirst)
{
    Sandbox sandbox;
    fenrow::test::FixedClock clock(kRunTime);
    const std::string logPath = sandbox.File("Fenrowtool.log");
    const std::string first = sandbox.File("Fenrowtool.log.fenrow-journal-zzzzzz");
    const std::string second = sandbox.File("Fenrowtool.log.fenrow-journal-aaaaaa");
    Sandbox::WriteFile(first, std::string(kStarted) + kMounted);
    Sandbox::WriteFile(second, std::string(kStarted) + kCompleted);
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(first, now - std::chrono::hours(1));
    std::filesystem::last_write_time(second, now);

    JournalRun run(logPath);
    run.Start();
    ASSERT_TRUE(WritePendingLog(run.Pending(), logPath));
    EXPECT_EQ(std::string(kStarted) + kMounted + kCanceled + kStarted + kCompleted + kStarted,
              Sandbox::ReadFile(logPath));
    EXPECT_EQ(NamesOf({logPath}), FilesOf(sandbox.Path(), ""));
}

// A write that fails recovers nothing: the journal stays for a later one.
TEST(JournalRecovery, AFailedWriteLeavesTheJournal)
{
    Sandbox sandbox;
    fenrow::test::FixedClock clock(kRunTime);
    Sandbox::WriteFile(sandbox.File("plain"), "x");
    const std::string badLog = sandbox.File("plain") + "/Fenrowtool.log";
    JournalRun run(sandbox.File("Fenrowtool.log"));
    run.Start();
    const std::string killed = sandbox.File("Fenrowtool.log.fenrow-journal-Kil1ed");
    Sandbox::WriteFile(killed, kStarted);
    EXPECT_FALSE(WritePendingLog(run.Pending(), badLog));
    EXPECT_EQ(kStarted, Sandbox::ReadFile(killed));
}

// The journal of a run that is still going, held by another open (another
// process, or another copy of the program), is left as it is.
TEST(JournalRecovery, LeavesAJournalInUseAlone)
{
    Sandbox sandbox;
    fenrow::test::FixedClock clock(kRunTime);
    const std::string logPath = sandbox.File("Fenrowtool.log");
    fenrow::platform::HeldFile live;
    int error = 0;
    ASSERT_TRUE(live.CreateNew(sandbox.Path(), "Fenrowtool.log.fenrow-journal-", error)) << error;
    ASSERT_TRUE(live.Append(kStarted));

    JournalRun run(logPath);
    run.Start();
    run.Complete();
    ASSERT_TRUE(WritePendingLog(run.Pending(), logPath));
    EXPECT_EQ(run.Lines(), Sandbox::ReadFile(logPath));
    EXPECT_EQ(kStarted, Sandbox::ReadFile(live.Path()));
}

#ifndef _WIN32
// Process tests: a child's lock, two recovering processes, a file size
// limit. POSIX only.

// A child process that holds the journal with its own lock, as a running
// copy of the command-line tool does, until told to end.
TEST(JournalRecovery, LeavesAJournalHeldByAnotherProcessAlone)
{
    Sandbox sandbox;
    fenrow::test::FixedClock clock(kRunTime);
    const std::string logPath = sandbox.File("Fenrowtool.log");
    const std::string journal = sandbox.File("Fenrowtool.log.fenrow-journal-L1ving");
    Sandbox::WriteFile(journal, kStarted);
    int locked[2];
    int release[2];
    ASSERT_EQ(0, pipe(locked));
    ASSERT_EQ(0, pipe(release));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(locked[0]);
        close(release[1]);
        const int fd = open(journal.c_str(), O_RDWR);
        const char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? '1' : '0';
        (void)!write(locked[1], &ok, 1);
        char ignored;
        (void)!read(release[0], &ignored, 1);
        _exit(0);
    }
    close(locked[1]);
    close(release[0]);
    char ok = '0';
    ASSERT_EQ(1, read(locked[0], &ok, 1));
    ASSERT_EQ('1', ok);

    JournalRun run(logPath);
    run.Start();
    const bool written = WritePendingLog(run.Pending(), logPath);
    close(release[1]);
    close(locked[0]);
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(written);
    EXPECT_EQ(kStarted, Sandbox::ReadFile(logPath));
    EXPECT_EQ(kStarted, Sandbox::ReadFile(journal));
}

// Two processes write the log file at once, both finding the same killed
// run's journal: its lines go in once, and each process's own once.
TEST(JournalRecovery, TwoWritesAtOnceRecoverAJournalOnce)
{
    Sandbox sandbox;
    const std::string logPath = sandbox.File("Fenrowtool.log");
    const std::string killed = sandbox.File("Fenrowtool.log.fenrow-journal-Kil1ed");
    const std::string lost = "2026/12/14 08:49:00\tcam0\tMounted.(009)\r\n";
    Sandbox::WriteFile(killed, lost);
    int go[2];
    ASSERT_EQ(0, pipe(go));
    std::vector<pid_t> children;
    for (const char* own : {"first\r\n", "second\r\n"}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(go[1]);
            char ignored;
            (void)!read(go[0], &ignored, 1);
            PendingLog pending;
            pending.SetCanceledLine([] { return std::string("canceled\r\n"); });
            pending.Append(own);
            _exit(WritePendingLog(pending, logPath) ? 0 : 1);
        }
        children.push_back(child);
    }
    close(go[0]);
    // Both start together when the pipe closes.
    close(go[1]);
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string log = Sandbox::ReadFile(logPath);
    const std::string recovered = lost + "canceled\r\n";
    EXPECT_TRUE(log == recovered + "first\r\nsecond\r\n" || log == recovered + "second\r\nfirst\r\n") << log;
    EXPECT_FALSE(Sandbox::Exists(killed));
}

// A journal that cannot be written (here: no room for a byte more in any
// file) is given up and removed; the run goes on, and its lines reach the
// log file as before.
TEST(LogJournal, OneThatCannotBeWrittenNeverFailsTheRun)
{
    Sandbox sandbox;
    fenrow::test::FixedClock clock(kRunTime);
    const std::string logPath = sandbox.File("Fenrowtool.log");
    const struct
    {
        const char* name;
        std::string journalBeside;
        rlim_t fileSizeLimit;
    } cases[] = {
        {"a folder that does not exist", sandbox.File("missing/Fenrowtool.log"), RLIM_INFINITY},
        {"a full disk", logPath, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalRun run(c.journalBeside);
        rlimit previous = {};
        getrlimit(RLIMIT_FSIZE, &previous);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = std::min(c.fileSizeLimit, previous.rlim_max);
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
        run.Start();
        run.Camera();
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_EQ("", run.Pending().JournalPathForTesting());
        EXPECT_EQ(std::vector<std::string>{}, FilesOf(sandbox.Path(), "Fenrowtool.log.fenrow-journal-"));
        run.Complete();
        ASSERT_TRUE(WritePendingLog(run.Pending(), logPath));
        EXPECT_EQ(std::string(kStarted) + kMounted + kCompleted, run.Lines());
        EXPECT_EQ(run.Lines(), Sandbox::ReadFile(logPath));
        std::filesystem::remove(logPath);
    }
}

#endif  // _WIN32

}  // namespace
