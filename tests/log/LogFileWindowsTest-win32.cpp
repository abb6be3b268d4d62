// Windows only: the log file under folders outside the ANSI code page, a
// log file another program holds, and the code page conversion of the
// log's text.

#include "core/log/LogFile.h"
#include "core/platform/Platform.h"
#include "core/platform/WideText.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "tests/support/English.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

using fenrow::platform::FromCodePage;
using fenrow::platform::FromWide;
using fenrow::platform::ToCodePage;
using fenrow::platform::ToWide;
using fenrow::test::Sandbox;

// Japanese on a Western system, German on a Japanese one: each is outside
// the other's ANSI code page.
constexpr char kJapaneseFolder[] = "カメラ一覧";
constexpr char kGermanFolder[] = "Übersicht";

std::string MakeFolder(const std::string& utf8)
{
    EXPECT_TRUE(::CreateDirectoryW(ToWide(utf8).c_str(), nullptr)) << utf8 << ": " << ::GetLastError();
    return utf8;
}

TEST(WideText, RoundTripsEveryLanguage)
{
    // clang-format off
    const char* const texts[] = {
        "",
        "Fenrowtool.log",
        "Übersicht",
        "カメラ一覧",
        "已装载。",
        "\xF0\x9F\x93\xB7",  // outside the basic plane: a surrogate pair
    };
    // clang-format on
    for (const char* text : texts)
        EXPECT_EQ(FromWide(ToWide(text)), text) << text;
    EXPECT_EQ(ToWide("Küche"), L"K\u00fcche");
    EXPECT_EQ(ToWide("\xF0\x9F\x93\xB7").size(), 2u);
}

TEST(ToCodePage, WritesAQuestionMarkForWhatTheCodePageLacksNeverALookAlike)
{
    struct Case
    {
        const char* name;
        const char* utf8;
        unsigned codePage;
        std::string bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"German under Japanese",      "Eingehängt.", 932,  "Eingeh?ngt."},
        {"German under Western",       "Eingehängt.", 1252, "Eingeh\xE4ngt."},
        {"Japanese under Japanese",    "マウント",     932,  "\x83\x7D\x83\x45\x83\x93\x83\x67"},
        {"Japanese under Western",     "マウント",     1252, "????"},
        {"Chinese under Western",      "已装载",       1252, "???"},
        {"a macron under Western",     "Ā",           1252, "?"},  // best fit would give "A"
        {"a full-width A under Western","Ａ",          1252, "?"},  // best fit would give "A"
        {"UTF-8 as it is",             "Übersicht",   CP_UTF8, "Übersicht"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(ToCodePage(c.utf8, c.codePage), c.bytes) << c.name;
}

TEST(FromCodePage, ReadsTheLogTextBackAsUtf8)
{
    EXPECT_EQ(FromCodePage("\x83\x7D\x83\x45\x83\x93\x83\x67", 932), "マウント");
    EXPECT_EQ(FromCodePage("Eingeh\xE4ngt.", 1252), "Eingehängt.");
    EXPECT_EQ(FromCodePage("Eingeh?ngt.", 932), "Eingeh?ngt.");
    // The system's own pair undoes itself for what the code page holds.
    EXPECT_EQ(fenrow::platform::FromSystemCodePage(fenrow::platform::ToSystemCodePage("Processing started.")),
              "Processing started.");
}

TEST(LogFileOnWindows, IsWrittenUnderFoldersOutsideTheAnsiCodePage)
{
    Sandbox sandbox;
    const std::string folder = MakeFolder(MakeFolder(sandbox.File(kJapaneseFolder)) + "\\" + kGermanFolder);
    const std::string path = folder + "\\" + kLogFileName;
    const LogAppendResult result = AppendToLogFile(path, "line\r\n");
    EXPECT_TRUE(result.written) << result.reason;
    // Read back by the wide name: a file made under an ANSI-mangled name
    // would not be found there.
    EXPECT_EQ(Sandbox::ReadFile(path), "line\r\n");
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(ToWide(folder + "\\*.log").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    ::FindClose(search);
    EXPECT_EQ(FromWide(found.cFileName), kLogFileName);
}

TEST(LogFileOnWindows, CurrentDirectoryIsUtf8)
{
    Sandbox sandbox;
    const std::string folder = MakeFolder(sandbox.File(kJapaneseFolder));
    wchar_t before[MAX_PATH] = {};
    ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, before), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(ToWide(folder).c_str()));
    const std::string current = fenrow::platform::CurrentDirectory();
    ::SetCurrentDirectoryW(before);
    // The sandbox spells its separators either way; the folder's own name
    // must arrive whole.
    EXPECT_EQ(current.substr(current.size() - std::string(kJapaneseFolder).size()), kJapaneseFolder);
}

TEST(LogFileOnWindows, HeldByAnotherProgramIsInUse)
{
    Sandbox sandbox;
    const std::string path = sandbox.File(kLogFileName);
    Sandbox::WriteFile(path, "before\r\n");
    // As a spreadsheet program holds a file it has open: no sharing.
    const HANDLE held = ::CreateFileW(ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const LogAppendResult result = AppendToLogFile(path, "line\r\n");
    ::CloseHandle(held);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.inUse);
    EXPECT_EQ(result.reason, fenrow::test::English().Get(Ids::kFileInUse));
    EXPECT_EQ(result.reason, "Cannot access the file. Another application is using it.");
    EXPECT_EQ(Sandbox::ReadFile(path), "before\r\n");

    // Once let go, the same file takes the line.
    EXPECT_TRUE(AppendToLogFile(path, "line\r\n").written);
    EXPECT_EQ(Sandbox::ReadFile(path), "before\r\nline\r\n");
}

}  // namespace
