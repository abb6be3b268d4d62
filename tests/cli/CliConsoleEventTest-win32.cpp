// The console's stop events on Windows: Ctrl+C and Ctrl+Break finish the
// camera in progress, then 003, exit status 130; a second one gives the
// camera up; a Ctrl+C the tool inherits as ignored stays ignored; closing
// the console leaves time to write the log.
//
// Ctrl+C and Ctrl+Break reach the real executable through the console this
// program shares with it, so it must run with a console of its own (ctest
// gives it one). Closing the console cannot be sent by a program; that case
// hands the event to the handler in-process.

#include "cli/InterruptPipe.h"
#include "tests/cli/CliFixture.h"
#include "tests/support/Wine.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace clitest {
namespace {

using Clock = std::chrono::steady_clock;

// This program is on the console too: every event it sends reaches it as
// well, and must not end it.
BOOL WINAPI IgnoreConsoleEvent(DWORD)
{
    return TRUE;
}

std::string CliPath()
{
    char self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, length);
    path.erase(path.find_last_of("\\/") + 1);
    return path + FENROW_CLI_FROM_TESTS;
}

std::string QuotedCommandLine(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& arg : args)
        line += (line.empty() ? "\"" : " \"") + arg + "\"";
    return line;
}

// The real fenrowtool-cli.exe on this console, its standard output in a
// file.
class ChildProcess
{
public:
    enum class Start {
        OnThisConsole,
        CtrlCIgnored,     // inherited, as by a background job started with "start /b"
        OwnProcessGroup,  // Ctrl+Break can then be sent to it alone
    };

    ChildProcess(const std::vector<std::string>& args, const std::string& outPath, Start start = Start::OnThisConsole)
    {
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        m_out = ::CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        m_nul = ::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                              OPEN_EXISTING, 0, nullptr);
        if (m_out == INVALID_HANDLE_VALUE || m_nul == INVALID_HANDLE_VALUE)
            return;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = m_nul;
        startup.hStdOutput = m_out;
        startup.hStdError = m_nul;
        std::string commandLine = QuotedCommandLine(args);
        if (start == Start::CtrlCIgnored)
            ::SetConsoleCtrlHandler(nullptr, TRUE);
        const DWORD flags = start == Start::OwnProcessGroup ? CREATE_NEW_PROCESS_GROUP : 0;
        PROCESS_INFORMATION process = {};
        if (::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                             &process)) {
            ::CloseHandle(process.hThread);
            m_process = process.hProcess;
            m_id = process.dwProcessId;
        }
        if (start == Start::CtrlCIgnored)
            ::SetConsoleCtrlHandler(nullptr, FALSE);
    }

    ~ChildProcess()
    {
        if (m_process) {
            ::TerminateProcess(m_process, 1);
            ::WaitForSingleObject(m_process, INFINITE);
            ::CloseHandle(m_process);
        }
        for (HANDLE handle : {m_out, m_nul})
            if (handle != INVALID_HANDLE_VALUE)
                ::CloseHandle(handle);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_process != nullptr; }
    DWORD Id() const { return m_id; }

    // The exit status, or -1 when the child takes longer than the limit.
    int Finish(std::chrono::seconds limit)
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
        if (::WaitForSingleObject(m_process, static_cast<DWORD>(ms)) != WAIT_OBJECT_0)
            return -1;
        DWORD status = 0;
        ::GetExitCodeProcess(m_process, &status);
        ::CloseHandle(m_process);
        m_process = nullptr;
        return static_cast<int>(status);
    }

private:
    HANDLE m_out = INVALID_HANDLE_VALUE;
    HANDLE m_nul = INVALID_HANDLE_VALUE;
    HANDLE m_process = nullptr;
    DWORD m_id = 0;
};

// Ctrl+C goes to every process on the console; Ctrl+Break can go to one
// process group, the child's own.
struct ConsoleEventCase
{
    const char* name;
    DWORD event;
    ChildProcess::Start start;
};

void PrintTo(const ConsoleEventCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string ConsoleEventCaseName(const ::testing::TestParamInfo<ConsoleEventCase>& info)
{
    return info.param.name;
}

const ConsoleEventCase kConsoleEvents[] = {
    {"CtrlC", CTRL_C_EVENT, ChildProcess::Start::OnThisConsole},
    {"CtrlBreak", CTRL_BREAK_EVENT, ChildProcess::Start::OwnProcessGroup},
};

class CliConsoleFixture : public CliStopFixture
{
protected:
    static void SetUpTestSuite() { ::SetConsoleCtrlHandler(IgnoreConsoleEvent, TRUE); }
    static void TearDownTestSuite() { ::SetConsoleCtrlHandler(IgnoreConsoleEvent, FALSE); }

    void SetUp() override
    {
        if (!::GetConsoleWindow())
            GTEST_FAIL() << "no console: run this program with a console of its own";
    }

    std::string OutPath() const { return m_sandbox.File("out.jsonl"); }
    std::string Out() const { return fenrow::test::Sandbox::ReadFile(OutPath()); }

    // Group 0: every process on this console, this one included.
    static ::testing::AssertionResult Send(DWORD event, DWORD processGroup = 0)
    {
        if (!::GenerateConsoleCtrlEvent(event, processGroup))
            return ::testing::AssertionFailure() << "GenerateConsoleCtrlEvent failed: " << ::GetLastError();
        return ::testing::AssertionSuccess();
    }
};

class CliConsoleEventTest : public CliConsoleFixture, public ::testing::WithParamInterface<ConsoleEventCase>
{
protected:
    void SetUp() override
    {
        CliConsoleFixture::SetUp();
        if (GetParam().event == CTRL_BREAK_EVENT && fenrow::test::RunsUnderWine())
            GTEST_SKIP() << fenrow::test::kWineSendsNoCtrlBreak;
    }

    static ::testing::AssertionResult Send(const ConsoleEventCase& c, const ChildProcess& child)
    {
        return CliConsoleFixture::Send(c.event, c.start == ChildProcess::Start::OwnProcessGroup ? child.Id() : 0);
    }
};

TEST_P(CliConsoleEventTest, FinishesTheCameraInProgressThenCancels)
{
    StartSlowFleet(1500);
    ChildProcess child(CommandLine(CliPath(), JsonRunArgs()), OutPath(), GetParam().start);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(WaitForTheSlowCamera());
    ASSERT_TRUE(Send(GetParam(), child));

    EXPECT_EQ(child.Finish(std::chrono::seconds(60)), CliExit::kInterrupted) << Out();
    EXPECT_EQ(CodesOf(Out()), (std::vector<long long>{1, 5, 3})) << Out();
    EXPECT_TRUE(m_simulator->RequestsOf("after-1").empty());

    EXPECT_TRUE(LogIsTheSlowCameraThenCanceled("Mounted.(005)"));
}

TEST_P(CliConsoleEventTest, ASecondEventGivesUpTheCameraInProgress)
{
    StartSlowFleet(120000);
    ChildProcess child(CommandLine(CliPath(), JsonRunArgs()), OutPath(), GetParam().start);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(WaitForTheSlowCamera());
    ASSERT_TRUE(Send(GetParam(), child));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto secondStop = Clock::now();
    ASSERT_TRUE(Send(GetParam(), child));

    EXPECT_EQ(child.Finish(std::chrono::seconds(20)), CliExit::kInterrupted) << Out();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - secondStop).count(), 5000);
    EXPECT_EQ(CodesOf(Out()), (std::vector<long long>{1, 301, 3})) << Out();

    EXPECT_TRUE(LogIsTheSlowCameraThenCanceled("\tFailed to connect to the camera.(301)\r"));
}

INSTANTIATE_TEST_SUITE_P(Events, CliConsoleEventTest, ::testing::ValuesIn(kConsoleEvents), ConsoleEventCaseName);

TEST_F(CliConsoleFixture, CtrlCIgnoredAtStartStaysIgnored)
{
    StartSlowFleet(1500);
    ChildProcess child(CommandLine(CliPath(), JsonRunArgs()), OutPath(), ChildProcess::Start::CtrlCIgnored);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(WaitForTheSlowCamera());
    ASSERT_TRUE(Send(CTRL_C_EVENT));

    EXPECT_EQ(child.Finish(std::chrono::seconds(60)), CliExit::kOk) << Out();
    EXPECT_EQ(CodesOf(Out()), (std::vector<long long>{1, 5, 5, 5, 2})) << Out();
}

// The system ends the process a few seconds after the console closes. The
// camera in progress gets part of that time; then it is given up, and the
// log is written before the end.
TEST_F(CliStopFixture, ClosingTheConsoleWritesTheLogInTime)
{
    StartSlowFleet(120000);
    InterruptPipe interrupts;
    ASSERT_TRUE(interrupts.Install());
    CliContext context;
    context.interrupts = &interrupts;

    std::thread closer([this] {
        if (WaitForTheSlowCamera())
            InterruptPipe::DeliverConsoleEvent(CTRL_CLOSE_EVENT);
    });
    // Like the system's own thread for the event, it never returns.
    closer.detach();

    const auto start = Clock::now();
    const CliResult result = Run(JsonRunArgs(), context);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

    EXPECT_EQ(result.status, CliExit::kInterrupted) << result.err;
    EXPECT_LT(took.count(), 5000);
    EXPECT_EQ(CodesOf(result.out), (std::vector<long long>{1, 301, 3})) << result.out;
    EXPECT_TRUE(LogIsTheSlowCameraThenCanceled("\tFailed to connect to the camera.(301)\r"));
}

}  // namespace
}  // namespace clitest
