// Log entries as the builders make them: the row texts and the log-file line,
// byte for byte, in English.
#include "core/log/OperationLog.h"
#include "core/platform/Platform.h"
#include "core/res/StringTable.h"
#include "tests/support/English.h"
#include "tests/support/FixedClock.h"
#include "tests/support/PrintCodes.h"
#include "tests/support/RecordingLogView.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using fenrow::test::English;
using fenrow::test::FixedClock;
using fenrow::test::RecordingLogView;

// The clock's time for the fixture's entries and for the hand-built rows in the detail tests; its
// text below shows each field zero-padded, e.g. month 3 as "03" and second 2 as "02".
constexpr fenrow::platform::LocalTime kTime{2024, 3, 7, 9, 5, 2};
constexpr char kTimeText[] = "2024/03/07 09:05:02";

// Each test gets a fresh fixture: an OperationLog wired to a recording view and a fixed clock, so
// a test sees only its own rows and its own pending text.
class LogEntryTest : public ::testing::Test
{
protected:
    // Declared before the log so the time is already fixed when the first entry is added;
    // EntriesTakeTheClockAtTheTimeTheyAreAdded moves it with Set.
    FixedClock m_clock{kTime};
    RecordingLogView m_view;
    // Members are built in declaration order, so m_view exists before the log is given a reference
    // to it; declaring the log above the view would hand it an unconstructed view.
    OperationLog m_log{English(), m_view};
};

// One builder call, the row the view must receive from it, and the log-file line it must add to
// the pending text.
struct LineCase
{
    const char* name;
    // Makes one call on the log; the test fails unless that call yields exactly one row.
    std::function<void(OperationLog&)> build;
    int icon;
    int code;
    // The code as the row shows it, zero-padded to three digits, e.g. 1 gives "001".
    const char* codeText;
    // The host as the row keeps it, bytes unchanged; the file's escaped form of the same host is
    // in lineTail.
    const char* host;
    // The message text from English(), empty for a code it has no text for, as 999 shows.
    const char* message;
    // Everything after the time text.
    const char* lineTail;
};

// Names instead of byte dumps in test listings.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

// Test names come from each case's name, so gtest needs those names unique and made of letters,
// digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<LineCase>& info)
{
    return info.param.name;
}

// Joins the fixture with parameter access so every case runs on its own fresh log and view.
class LogLineShapes : public LogEntryTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(LogLineShapes, RowAndLineAreExact)
{
    // Held by reference; gtest keeps the parameter alive for the whole test.
    const LineCase& c = GetParam();
    c.build(m_log);

    const auto rows = m_view.Rows();
    // An ASSERT rather than an EXPECT, so rows[0] below is read only when a row exists.
    ASSERT_EQ(1u, rows.size());
    const LogRow& row = rows[0];
    EXPECT_EQ(c.icon, row.icon);
    EXPECT_EQ(LogCode{c.code}, row.code);
    EXPECT_EQ(c.codeText, row.codeText);
    EXPECT_EQ(kTimeText, row.timeText);
    EXPECT_EQ(c.host, row.host);
    EXPECT_EQ(c.message, row.message);
    // Pending held nothing before this case's call, so its snapshot is exactly one line: the time
    // text, then the tail, ending in CR LF.
    EXPECT_EQ(std::string(kTimeText) + c.lineTail, m_log.Pending().Snapshot());
}

// clang-format off
const LineCase kLineCases[] = {
    {"Started", [](OperationLog& l) { l.AddRunEntry(LogCode{1}, ""); }, LogIcon::kInformation, 1, "001", "",
     "Processing started.", "\t\t\tProcessing started.(001)\r\n"},
    {"Completed", [](OperationLog& l) { l.AddRunEntry(LogCode{2}, ""); }, LogIcon::kInformation, 2, "002", "",
     "Processing completed.", "\t\t\tProcessing completed.(002)\r\n"},
    // The cancel line takes the general shape: two tabs around an empty host.
    {"Canceled", [](OperationLog& l) { l.AddRunEntry(LogCode{3}, ""); }, LogIcon::kInformation, 3, "003", "",
     "Processing canceled.", "\t\tProcessing canceled.(003)\r\n"},
    {"RunEntryOtherCodeUsesHook", [](OperationLog& l) { l.AddRunEntry(LogCode{301}, "cam-a"); }, LogIcon::kInformation, 301,
     "301", "cam-a", "Failed to connect to the camera.", "\tcam-a\tFailed to connect to the camera.(301)\r\n"},
    {"ConnectFailed", [](OperationLog& l) { l.AddErrorEntry(LogCode{301}, "cam-a"); }, LogIcon::kError, 301, "301", "cam-a",
     "Failed to connect to the camera.", "\tcam-a\tFailed to connect to the camera.(301)\r\n"},
    {"AuthFailed", [](OperationLog& l) { l.AddErrorEntry(LogCode{302}, "10.0.0.7"); }, LogIcon::kError, 302, "302",
     "10.0.0.7", "User authentication failed.", "\t10.0.0.7\tUser authentication failed.(302)\r\n"},
    {"NotSupported", [](OperationLog& l) { l.AddErrorEntry(LogCode{201}, "cam-b"); }, LogIcon::kError, 201, "201", "cam-b",
     "The specified camera is not supported with this tool.",
     "\tcam-b\tThe specified camera is not supported with this tool.(201)\r\n"},
    {"ConnectFailedAlt", [](OperationLog& l) { l.AddErrorEntry(LogCode{320}, "cam-b"); }, LogIcon::kError, 320, "320",
     "cam-b", "Failed to connect to the camera.", "\tcam-b\tFailed to connect to the camera.(320)\r\n"},
    // The placeholder is written as it stands; nothing is put in for it.
    {"ControlFailedPlaceholder", [](OperationLog& l) { l.AddErrorEntry(LogCode{403}, "cam-c"); }, LogIcon::kError, 403,
     "403", "cam-c", "Camera control failed.[%1]", "\tcam-c\tCamera control failed.[%1](403)\r\n"},
    {"UnknownCodeEmptyMessage", [](OperationLog& l) { l.AddErrorEntry(LogCode{999}, "cam-c"); }, LogIcon::kError, 999,
     "999", "cam-c", "", "\tcam-c\t(999)\r\n"},
    {"Unmounted", [](OperationLog& l) { l.AddCardSuccessEntry("cam-d", Operation::Unmount); }, LogIcon::kInformation, 8, "008",
     "cam-d", "Unmounting completed successfully.", "\tcam-d\tUnmounting completed successfully.(008)\r\n"},
    {"MountDone", [](OperationLog& l) { l.AddCardSuccessEntry("cam-d", Operation::Mount); }, LogIcon::kInformation, 9, "009",
     "cam-d", "Mounting completed successfully.", "\tcam-d\tMounting completed successfully.(009)\r\n"},
    {"SuccessOtherOperationIsMount", [](OperationLog& l) { l.AddCardSuccessEntry("cam-d", Operation::AcquireInformation); },
     LogIcon::kInformation, 9, "009", "cam-d", "Mounting completed successfully.",
     "\tcam-d\tMounting completed successfully.(009)\r\n"},
    {"CardInUse", [](OperationLog& l) { l.AddCardFailureEntry(CardResult::CardInUse, "cam-e", Operation::Mount); }, LogIcon::kError, 415, "415",
     "cam-e", "The memory card is in use.", "\tcam-e\tThe memory card is in use.(415)\r\n"},
    {"CardMissing", [](OperationLog& l) { l.AddCardFailureEntry(CardResult::NoCard, "cam-e", Operation::Unmount); }, LogIcon::kError, 416, "416",
     "cam-e", "Memory Card Not Inserted.", "\tcam-e\tMemory Card Not Inserted.(416)\r\n"},
    {"UnmountFailed", [](OperationLog& l) { l.AddCardFailureEntry(CardResult{5}, "cam-e", Operation::Unmount); }, LogIcon::kError, 403, "403",
     "cam-e", "Unmount failed.", "\tcam-e\tUnmount failed.(403)\r\n"},
    {"MountFailed", [](OperationLog& l) { l.AddCardFailureEntry(CardResult{5}, "cam-e", Operation::Mount); }, LogIcon::kError, 403, "403",
     "cam-e", "Mount failed.", "\tcam-e\tMount failed.(403)\r\n"},
    {"InformationFailed", [](OperationLog& l) { l.AddCardFailureEntry(CardResult{-7}, "cam-e", Operation::AcquireInformation); }, LogIcon::kError, 403,
     "403", "cam-e", "Information acquisition failed.", "\tcam-e\tInformation acquisition failed.(403)\r\n"},
    // A number that names no operation: the mount's done entry, the
    // information's failed text.
    {"SuccessOfNoOperationIsMount", [](OperationLog& l) { l.AddCardSuccessEntry("cam-d", Operation{3}); },
     LogIcon::kInformation, 9, "009", "cam-d", "Mounting completed successfully.",
     "\tcam-d\tMounting completed successfully.(009)\r\n"},
    {"FailureOfNoOperationIsInformationFailed", [](OperationLog& l) { l.AddCardFailureEntry(CardResult{5}, "cam-e", Operation{-1}); },
     LogIcon::kError, 403, "403", "cam-e", "Information acquisition failed.",
     "\tcam-e\tInformation acquisition failed.(403)\r\n"},
    {"Mounted", [](OperationLog& l) { l.AddCardInfoEntry("cam-f", CardState::Mounted, 7634944, 1048576, 10110); },
     LogIcon::kInformation, 5, "005", "cam-f", "Mounted.",
     "\tcam-f\tMounted.(005)\t1024 / 7456\tCannot Save\tCan Save\tCannot Save\tCannot Save\tCan Save\r\n"},
    {"MountedNoCapacity", [](OperationLog& l) { l.AddCardInfoEntry("cam-f", CardState::Mounted, 7634944, 0, 0); },
     LogIcon::kInformation, 5, "005", "cam-f", "Mounted.",
     "\tcam-f\tMounted.(005)\t-\tCan Save\tCan Save\tCan Save\tCan Save\tCan Save\r\n"},
    // 006 and 007 show dashes in the list but write only the short line.
    {"NotMounted", [](OperationLog& l) { l.AddCardInfoEntry("cam-g", CardState::NotMounted, 7634944, 1048576, 11111); },
     LogIcon::kInformation, 6, "006", "cam-g", "Not Mounted.", "\tcam-g\tNot Mounted.(006)\r\n"},
    {"NoCard", [](OperationLog& l) { l.AddCardInfoEntry("cam-g", CardState::NoCard, 7634944, 1048576, 11111); },
     LogIcon::kInformation, 7, "007", "cam-g", "Memory Card Not Inserted.",
     "\tcam-g\tMemory Card Not Inserted.(007)\r\n"},
    {"OtherCardStateIsNoCard", [](OperationLog& l) { l.AddCardInfoEntry("cam-g", CardState{3}, 1, 1, 1); },
     LogIcon::kInformation, 7, "007", "cam-g", "Memory Card Not Inserted.",
     "\tcam-g\tMemory Card Not Inserted.(007)\r\n"},
    // Outside text never reaches a format string.
    {"HostWithFormatCharacters", [](OperationLog& l) { l.AddErrorEntry(LogCode{301}, "%s%n%d%%"); }, LogIcon::kError, 301,
     "301", "%s%n%d%%", "Failed to connect to the camera.",
     "\t%s%n%d%%\tFailed to connect to the camera.(301)\r\n"},
    // Control bytes in a host name never start a line or a field of the
    // file; the row keeps the name as it came.
    {"HostForgingALine",
     [](OperationLog& l) { l.AddErrorEntry(LogCode{301}, "x\r2099/01/01 00:00:00\tcam9\tMounting completed.(009)"); },
     LogIcon::kError, 301, "301", "x\r2099/01/01 00:00:00\tcam9\tMounting completed.(009)",
     "Failed to connect to the camera.",
     "\tx\\x0D2099/01/01 00:00:00\\x09cam9\\x09Mounting completed.(009)\tFailed to connect to the camera.(301)\r\n"},
    {"HostWithLineFeedEscapeAndDelete", [](OperationLog& l) { l.AddErrorEntry(LogCode{301}, "a\nb\x1b[2J\x7f\x01"); },
     LogIcon::kError, 301, "301", "a\nb\x1b[2J\x7f\x01", "Failed to connect to the camera.",
     "\ta\\x0Ab\\x1B[2J\\x7F\\x01\tFailed to connect to the camera.(301)\r\n"},
    // The edges of the control bytes: 0x1F is the last one, the blank the
    // first byte that stays.
    {"HostWithUnitSeparatorAndBlank", [](OperationLog& l) { l.AddErrorEntry(LogCode{301}, "a\x1f b"); },
     LogIcon::kError, 301, "301", "a\x1f b", "Failed to connect to the camera.",
     "\ta\\x1F b\tFailed to connect to the camera.(301)\r\n"},
    // Well-formed UTF-8 stays as it is.
    {"HostWithUtf8", [](OperationLog& l) { l.AddErrorEntry(LogCode{301}, "K\xc3\xbc" "che-1"); }, LogIcon::kError, 301,
     "301", "K\xc3\xbc" "che-1", "Failed to connect to the camera.",
     "\tK\xc3\xbc" "che-1\tFailed to connect to the camera.(301)\r\n"},
    // A typed escape is not the byte it names: the backslash is doubled.
    {"HostWithBackslash", [](OperationLog& l) { l.AddErrorEntry(LogCode{301}, "x\\x0D\\y"); }, LogIcon::kError, 301,
     "301", "x\\x0D\\y", "Failed to connect to the camera.",
     "\tx\\\\x0D\\\\y\tFailed to connect to the camera.(301)\r\n"},
    // C1 controls and U+2028/U+2029 as bytes, like the C0 controls.
    {"HostWithC1ControlsAndSeparators",
     [](OperationLog& l) { l.AddErrorEntry(LogCode{301}, "a\xc2\x85" "b\xe2\x80\xa8" "c\xe2\x80\xa9" "d\xc2\x9b" "e\xc2\xa0"); },
     LogIcon::kError, 301, "301", "a\xc2\x85" "b\xe2\x80\xa8" "c\xe2\x80\xa9" "d\xc2\x9b" "e\xc2\xa0",
     "Failed to connect to the camera.",
     "\ta\\xC2\\x85b\\xE2\\x80\\xA8c\\xE2\\x80\\xA9d\\xC2\\x9Be\xc2\xa0\tFailed to connect to the camera.(301)\r\n"},
    // A host from a camera file saved in the system's code page, which the
    // log's own texts are in (here CP932 for "カメラ", whose lead bytes
    // lie in the C1 range), keeps its bytes.
    {"HostInTheSystemCodePage", [](OperationLog& l) { l.AddErrorEntry(LogCode{301}, "\x83J\x83\x81\x83\x89"); },
     LogIcon::kError, 301, "301", "\x83J\x83\x81\x83\x89", "Failed to connect to the camera.",
     "\t\x83J\x83\x81\x83\x89\tFailed to connect to the camera.(301)\r\n"},
    {"HostInACardInformationLine",
     [](OperationLog& l) { l.AddCardInfoEntry("cam\tf", CardState::Mounted, 7634944, 1048576, 10110); }, LogIcon::kInformation, 5,
     "005", "cam\tf", "Mounted.",
     "\tcam\\x09f\tMounted.(005)\t1024 / 7456\tCannot Save\tCan Save\tCannot Save\tCannot Save\tCan Save\r\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Builders, LogLineShapes, ::testing::ValuesIn(kLineCases), CaseName);

// Capacity and mode inputs of a code-005 entry and the six detail columns they must give.
struct DetailCase
{
    const char* name;
    // In the unit the row divides by 1024 twice over: 7634944 gives 7456 in the first column.
    int total;
    int used;
    // Read place by place from the top: value/10000 gives column 1, then thousands, hundreds, tens
    // and ones give columns 2 to 5; a place that isn't zero shows "Cannot Save". E.g. 10110 gives
    // Cannot, Can, Cannot, Cannot, Can.
    int modes;
    // Column 0 is "used / total", or "-" when either is zero; columns 1 to 5 are the modes.
    std::array<const char*, 6> details;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const DetailCase& c, std::ostream* os)
{
    *os << c.name;
}

class MountedDetails : public LogEntryTest, public ::testing::WithParamInterface<DetailCase>
{
};

TEST_P(MountedDetails, CapacityAndModeColumns)
{
    const DetailCase& c = GetParam();
    // Built by hand, not through OperationLog, so the capacity and mode fields reach FormatLogRow
    // with no builder in between.
    LogEntry entry;
    entry.code = LogCode{5};
    entry.host = "cam";
    entry.message = "Mounted.";
    entry.totalCapacity = c.total;
    entry.usedCapacity = c.used;
    entry.recordingModes = c.modes;
    const LogRow row = FormatLogRow(entry, kTime, English());
    // Each column is compared on its own, and the message names the index of any that differs.
    for (std::size_t i = 0; i < row.details.size(); ++i)
        EXPECT_EQ(c.details[i], row.details[i]) << "detail column " << i;
}

// The two texts a mode column can hold in English.
const char* const kCan = "Can Save";
const char* const kCannot = "Cannot Save";

// The division drops remainders: in CapacityRemainderDropped 2047/1048576 rounds down to 0 and
// 1023/1024 also rounds down to 0... so read with care: total 2047 gives 1 and used 1023 gives 0
// after their divisions, hence "0 / 1".
const DetailCase kDetailCases[] = {
    {"Capacity1024of7456", 7634944, 1048576, 0, {"1024 / 7456", kCan, kCan, kCan, kCan, kCan}},
    {"CapacityRemainderDropped", 2047, 1023, 0, {"0 / 1", kCan, kCan, kCan, kCan, kCan}},
    {"UsedZeroShowsDash", 7634944, 0, 0, {"-", kCan, kCan, kCan, kCan, kCan}},
    {"TotalZeroShowsDash", 0, 1048576, 0, {"-", kCan, kCan, kCan, kCan, kCan}},
    {"BothZeroShowsDash", 0, 0, 0, {"-", kCan, kCan, kCan, kCan, kCan}},
    {"AllModes", 2048, 1024, 11111, {"1 / 2", kCannot, kCannot, kCannot, kCannot, kCannot}},
    {"ModesMixed", 2048, 1024, 10110, {"1 / 2", kCannot, kCan, kCannot, kCannot, kCan}},
    {"StreamNotReducedToOneDigit", 2048, 1024, 20000, {"1 / 2", kCannot, kCan, kCan, kCan, kCan}},
    // 100000 / 10000 is 10: reduced to one digit it would read "Can Save".
    {"StreamTenThousandsAboveNine", 2048, 1024, 100000, {"1 / 2", kCannot, kCan, kCan, kCan, kCan}},
    {"ManualOnly", 2048, 1024, 1, {"1 / 2", kCan, kCan, kCan, kCan, kCannot}},
    {"UploadAndTimer", 2048, 1024, 1010, {"1 / 2", kCan, kCannot, kCan, kCannot, kCan}},
};

// Each case's name becomes its test name, as CaseName does for the line cases.
INSTANTIATE_TEST_SUITE_P(Code005, MountedDetails, ::testing::ValuesIn(kDetailCases),
                         [](const ::testing::TestParamInfo<DetailCase>& info) { return info.param.name; });

TEST_F(LogEntryTest, CodesSixAndSevenShowDashesOtherCodesShowNothing)
{
    // Codes 6 and 7 give "-" in every column, even with capacity and modes set.
    for (const int code : {6, 7}) {
        LogEntry entry;
        entry.code = LogCode{code};
        entry.totalCapacity = 2048;
        entry.usedCapacity = 1024;
        entry.recordingModes = 11111;
        const LogRow row = FormatLogRow(entry, kTime, English());
        for (const std::string& detail : row.details)
            EXPECT_EQ("-", detail) << "code " << code;
    }
    // The same fields on any other code listed here leave every column empty, so only 005 turns
    // them into text.
    for (const int code : {1, 2, 3, 8, 9, 201, 301, 302, 403, 415, 416}) {
        LogEntry entry;
        entry.code = LogCode{code};
        entry.totalCapacity = 2048;
        entry.usedCapacity = 1024;
        entry.recordingModes = 11111;
        const LogRow row = FormatLogRow(entry, kTime, English());
        for (const std::string& detail : row.details)
            EXPECT_EQ("", detail) << "code " << code;
    }
}

// A free test with no fixture: FormatLogRow takes the time as an argument and needs no clock.
TEST(LogRowFormat, TimeAndCodeArePadded)
{
    LogEntry entry;
    entry.code = LogCode{5};
    // Year 987 comes out as "0987", so the year is padded to four digits; code 5 is padded to
    // three.
    const LogRow early = FormatLogRow(entry, {987, 1, 2, 0, 0, 9}, English());
    EXPECT_EQ("0987/01/02 00:00:09", early.timeText);
    EXPECT_EQ("005", early.codeText);

    entry.code = LogCode{416};
    // The highest value of each field and a three-digit code pass through unchanged.
    const LogRow late = FormatLogRow(entry, {2099, 12, 31, 23, 59, 58}, English());
    EXPECT_EQ("2099/12/31 23:59:58", late.timeText);
    EXPECT_EQ("416", late.codeText);
}

// The clock is read when each entry is added, not when the log is made.
TEST_F(LogEntryTest, EntriesTakeTheClockAtTheTimeTheyAreAdded)
{
    m_log.AddRunEntry(LogCode{1}, "");
    // A minute later than kTime; only the second row carries it.
    m_clock.Set({2024, 3, 7, 9, 6, 0});
    m_log.AddRunEntry(LogCode{2}, "");
    const auto rows = m_view.Rows();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("2024/03/07 09:05:02", rows[0].timeText);
    EXPECT_EQ("2024/03/07 09:06:00", rows[1].timeText);
}

TEST_F(LogEntryTest, CounterIsPositionOverCount)
{
    // Each call hands the view a text of position, slash and count, and the view records them in
    // order.
    m_log.SetCounter(1, 3);
    m_log.SetCounter(64, 64);
    EXPECT_EQ((std::vector<std::string>{"1 / 3", "64 / 64"}), m_view.Counters());
}

// ResetForRun starts a new list in the view but leaves the pending text as it was, so the second
// run's lines go after the first's.
TEST_F(LogEntryTest, PendingTextSurvivesResetAndAccumulatesAcrossRuns)
{
    m_log.ResetForRun();
    m_log.AddRunEntry(LogCode{1}, "");
    m_log.AddErrorEntry(LogCode{301}, "cam-1");
    m_log.AddRunEntry(LogCode{2}, "");
    const std::string firstRun = m_log.Pending().Snapshot();

    m_log.ResetForRun();
    // Right after the reset the pending text is still the whole first run.
    EXPECT_EQ(firstRun, m_log.Pending().Snapshot());
    m_log.AddRunEntry(LogCode{1}, "");
    m_log.AddRunEntry(LogCode{3}, "");

    const std::string t = kTimeText;
    // Five lines in order, three of the first run and two of the second, all at kTimeText since
    // the clock never moved.
    EXPECT_EQ(t + "\t\t\tProcessing started.(001)\r\n" + t + "\tcam-1\tFailed to connect to the camera.(301)\r\n" + t +
                  "\t\t\tProcessing completed.(002)\r\n" + t + "\t\t\tProcessing started.(001)\r\n" + t +
                  "\t\tProcessing canceled.(003)\r\n",
              m_log.Pending().Snapshot());
    // The list shows only the second run.
    EXPECT_EQ((std::vector<int>{1, 3}), m_view.Codes());
    // Both ResetForRun calls reached the view.
    EXPECT_EQ(2, m_view.ResetCount());
}

#ifdef _WIN32
// On Windows the log file carries our own texts in the ANSI code page, as
// its readers there expect; the host stays the bytes the camera file gave.
TEST(LogLineCodePage, OwnTextsInTheAnsiCodePageHostAsGiven)
{
    // The expected bytes below are code page 1252's; on any other code page the test is skipped
    // rather than failed.
    if (::GetACP() != 1252)
        GTEST_SKIP() << "the expected bytes are those of code page 1252";
    LogRow row;
    row.code = LogCode{7};
    row.timeText = "2026/12/14 08:49:43";
    // 0xE9 on its own is not UTF-8, yet it reaches the line unchanged, since the host is not
    // converted.
    row.host = "cam\xE9";
    // Given in UTF-8: ö and ß have 1252 bytes F6 and DF, while マ has none and becomes "?".
    row.message =
        "Gr\xC3\xB6\xC3\x9F"
        "e \xE3\x83\x9E";  // "Größe マ"
    // Code 7 writes the short line, with no detail columns after "(007)".
    EXPECT_EQ(FormatLogLine(row),
              "2026/12/14 08:49:43\tcam\xE9\tGr\xF6\xDF"
              "e ?(007)\r\n");
}
#endif

}  // namespace
