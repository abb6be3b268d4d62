// Windows: the real fenrowtool-cli.exe as a Windows user meets it. Paths
// outside the ANSI code page on its command line, in its JSON and in its
// files; every language on a console; a log file held by another program.
//
// The console case gives the child a screen buffer of this program's
// console and reads it back, so the program must run with a console of
// its own (ctest gives it one).

#include "cli/CliApp.h"
#include "core/platform/WideText.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "tests/cli/CliExecutable-win32.h"
#include "tests/cli/CliFixture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace clitest {
namespace {

using fenrow::platform::FromWide;
using fenrow::platform::ToWide;
using fenrow::test::Sandbox;

// Japanese on a Western system, German on a Japanese one: each is outside
// the other's ANSI code page.
constexpr char kJapaneseFolder[] = "カメラ一覧";
constexpr char kGermanFolder[] = "Übersicht";

std::wstring QuotedCommandLine(const std::vector<std::string>& args)
{
    std::wstring line = L"\"" + CliExecutablePath() + L"\"";
    for (const std::string& arg : args)
        line += L" \"" + ToWide(arg) + L"\"";
    return line;
}

// Runs the real executable with a wide command line, standard output and
// error going to the given handles, and returns its exit status.
int RunChild(const std::vector<std::string>& args, HANDLE out, HANDLE err)
{
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const HANDLE nul =
        ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring commandLine = QuotedCommandLine(args);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &process)) {
        ADD_FAILURE() << "cannot start the tool: " << ::GetLastError();
        ::CloseHandle(nul);
        return -1;
    }
    ::CloseHandle(process.hThread);
    DWORD status = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &status);
    else
        ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(nul);
    return static_cast<int>(status);
}

HANDLE InheritableFile(const std::string& path)
{
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    return ::CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// "\" as JSON writes it.
std::string JsonEscaped(const std::string& path)
{
    std::string text;
    for (const char c : path)
        text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text;
}

class CliUnicode : public CliFixture
{
protected:
    // <sandbox>\カメラ一覧\Übersicht, with the fleet's camera file in it.
    std::string UnicodeFolder()
    {
        std::string folder = m_sandbox.Path() + "\\" + kJapaneseFolder;
        EXPECT_TRUE(::CreateDirectoryW(ToWide(folder).c_str(), nullptr));
        folder += std::string("\\") + kGermanFolder;
        EXPECT_TRUE(::CreateDirectoryW(ToWide(folder).c_str(), nullptr));
        return folder;
    }
};

TEST_F(CliUnicode, TakesPathsOutsideTheCodePageAndNamesThemRightInJson)
{
    StartFleet(GoodFleet());
    const std::string folder = UnicodeFolder();
    const std::string cameras = folder + "\\カメラ.csv";
    Sandbox::WriteFile(cameras, Sandbox::ReadFile(m_camerasPath));
    const std::string log = folder + "\\Fenrowtool.log";
    const std::string failed = folder + "\\再試行.csv";
    const std::string metrics = folder + "\\Zähler.prom";
    const std::string outPath = m_sandbox.File("out.txt");
    const std::string errPath = m_sandbox.File("err.txt");
    const HANDLE out = InheritableFile(outPath);
    const HANDLE err = InheritableFile(errPath);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    const int status = RunChild({"info", "--json", "--cameras", cameras, "--log", log, "--failed-cameras", failed,
                                 "--prometheus", metrics, "--lang", "1031"},
                                out, err);
    ::CloseHandle(out);
    ::CloseHandle(err);
    const std::string output = Sandbox::ReadFile(outPath);
    EXPECT_EQ(status, CliExit::kOk) << Sandbox::ReadFile(errPath);
    EXPECT_EQ(Sandbox::ReadFile(errPath), "");

    // Each camera's JSON line names its file in UTF-8, and the messages
    // are UTF-8 too: "Eingehängt." is German for mounted.
    const std::vector<std::string> lines = SplitLines(output);
    ASSERT_EQ(lines.size(), GoodFleet().size() + 2) << output;
    const std::string fileField = "\"file\":\"" + JsonEscaped(cameras) + "\"";
    EXPECT_NE(lines[1].find(fileField), std::string::npos) << lines[1] << "\nwanted " << fileField;
    EXPECT_NE(output.find("Eingehängt."), std::string::npos) << output;

    // Every file went where its UTF-8 name says.
    EXPECT_NE(Sandbox::ReadFile(log).find("(005)"), std::string::npos);
    EXPECT_TRUE(Sandbox::Exists(failed));
    EXPECT_NE(Sandbox::ReadFile(metrics).find("fenrowtool_"), std::string::npos);
}

// The console's text as UTF-8, row by row with the trailing blanks cut.
std::string ScreenText(HANDLE screen)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen, &info))
        return {};
    std::string text;
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
        std::wstring line = row.substr(0, read);
        line.erase(line.find_last_not_of(L' ') + 1);
        text += FromWide(line) + "\n";
    }
    return text;
}

TEST_F(CliUnicode, ConsoleShowsEveryLanguage)
{
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const HANDLE screen = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                      &inherited, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "no console to write to";
    // A Japanese message on standard error, then the help's German folder
    // name on standard output.
    const std::string missing = m_sandbox.Path() + "\\" + kGermanFolder + "\\" + kJapaneseFolder + ".csv";
    const int status = RunChild({"info", "--cameras", missing, "--lang", "1041"}, screen, screen);
    const int helpStatus = RunChild({"--help"}, screen, screen);
    const std::string shown = ScreenText(screen);
    ::CloseHandle(screen);
    EXPECT_EQ(status, CliExit::kUsage) << shown;
    EXPECT_EQ(helpStatus, CliExit::kOk) << shown;
    const std::string message = StringTable::ForLanguage(1041).Get(Ids::kCameraFileNotFound);
    EXPECT_NE(shown.find(message), std::string::npos) << shown;
    EXPECT_NE(shown.find("C:\\Kameras\\Übersicht\\"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD on the console:\n" << shown;
}

TEST_F(CliUnicode, HeldLogFileIsInUseAndItsTextStaysUtf8)
{
    StartFleet(GoodFleet());
    Sandbox::WriteFile(LogPath(), "");
    // As a spreadsheet program holds a file it has open: no sharing.
    const HANDLE held = ::CreateFileW(ToWide(LogPath()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const CliResult result = Run({"info", "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1031"});
    ::CloseHandle(held);
    EXPECT_EQ(result.status, CliExit::kLogNotWritten);
    // The camera file's words for the same case, in the run's language.
    const std::string inUse = StringTable::ForLanguage(1031).Get(Ids::kFileInUse);
    EXPECT_NE(result.err.find(LogPath() + ": " + inUse + "\n"), std::string::npos) << result.err;
    // The unwritten log in UTF-8 like the messages around it, whatever the
    // system's code page.
    EXPECT_NE(result.err.find("Eingehängt.(005)"), std::string::npos) << result.err;
}

// The wide command line always gives UTF-8, but a path handed in some
// other way may be none; it must not end the tool.
TEST_F(CliUnicode, PathThatIsNoUtf8IsTakenWithoutEndingTheTool)
{
    StartFleet(GoodFleet());
    const std::string log = m_sandbox.File("bad\xFF.log");
    // Two new files: their paths are compared as paths.
    const CliResult result =
        Run({"info", "--cameras", m_camerasPath, "--log", log, "--failed-cameras", m_sandbox.File("retry.csv")});
    EXPECT_EQ(result.status, CliExit::kOk) << result.err;
}

}  // namespace
}  // namespace clitest
