/*
 * Checks the console table of the command-line tool. DisplayWidth counts terminal columns, not
 * bytes. VisibleText turns control bytes of host names into \xNN escapes, which Unescape here
 * turns back to check that nothing is lost. TableLayout pads the header and rows so each cell
 * starts at the same column in every language. Rows come from Row with a fixed time, and a cell's
 * column is found by searching its text in a line and measuring the width before it.
 */
#include "cli/TableLayout.h"

#include "core/camera/CardCodes.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A two-byte "ü" counts as one column, and each CJK character counts as two, so four of them give
// 8. A combining accent adds nothing, and a byte that is not UTF-8 counts as one.
TEST(TableLayout, DisplayWidthCountsColumnsNotBytes)
{
    struct Case
    {
        std::string text;
        std::size_t width;
    };
    // clang-format off
    const Case cases[] = {
        {"", 0},
        {"Mounted.", 8},
        {"Küche", 5},
        {"マウント", 8},
        {"已装载。", 8},
        {"e\xCC\x81", 1},  // e with a combining accent
        {"\xFF", 1},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

// Undoes VisibleText: \\ and \xNN back to their bytes.
std::string Unescape(const std::string& text)
{
    // A backslash at the very end is kept as it is. Any other unknown escape becomes a marker, so
    // the round-trip comparison fails visibly.
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            bytes += text[i];
        } else if (text[i + 1] == '\\') {
            bytes += '\\';
            ++i;
        } else if (text[i + 1] == 'x' && i + 3 < text.size()) {
            // "\x0D" takes "0D" as hex, 13, a carriage return. The i += 3 here plus the loop's ++i
            // step over all four characters.
            bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            bytes += "<bad escape>";
        }
    }
    return bytes;
}

// Each shown text must equal the expectation and also unescape back to the original host, so the
// escaping is checked to be reversible.
TEST(TableLayout, ControlBytesOfHostNamesAreShownNotSent)
{
    struct Case
    {
        std::string host;
        std::string shown;
    };
    // clang-format off
    const Case cases[] = {
        {"cam\x1b[2J\r\n\x7f", "cam\\x1B[2J\\x0D\\x0A\\x7F"},
        // The last control byte is shown; the blank right after it stays.
        {"cam\x1f 1", "cam\\x1F 1"},
        {"Küche 1", "Küche 1"},
        // A backslash is doubled, so that typed escapes and real bytes differ.
        {"a\\x0Db", "a\\\\x0Db"},
        {"a\rb", "a\\x0Db"},
        {"\\", "\\\\"},
        // C1 controls (U+0080 to U+009F) and U+2028, U+2029 byte by byte;
        // their neighbours U+00A0 and U+2027 stay.
        {"a\xC2\x80\xC2\x85\xC2\x9B[2J\xC2\x9F\xC2\xA0", "a\\xC2\\x80\\xC2\\x85\\xC2\\x9B[2J\\xC2\\x9F\xC2\xA0"},
        {"x\xE2\x80\xA8y\xE2\x80\xA9z\xE2\x80\xA7", "x\\xE2\\x80\\xA8y\\xE2\\x80\\xA9z\xE2\x80\xA7"},
        // Bytes that start no UTF-8 sequence stay: a lone byte of the C1
        // range (a CP932 lead byte, CP1252's "€"), a cut-off sequence, a
        // byte never in UTF-8; only a control among them is shown.
        {"a\x9B" "2J\x80", "a\x9B" "2J\x80"},
        {"a\xC2", "a\xC2"},
        {"\xC0\x8D\r", "\xC0\x8D\\x0D"},
        {"\xE2\x80", "\xE2\x80"},
        {"\x83J\x83\x81", "\x83J\x83\x81"},
        {"kamera-\xE9\xFF", "kamera-\xE9\xFF"},
        {"マウント", "マウント"},
        {"\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB7"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string shown = VisibleText(c.host);
        EXPECT_EQ(shown, c.shown) << c.host;
        EXPECT_EQ(Unescape(shown), c.host) << shown;
    }
}

// codeText is the code padded to three digits, so 9 gives "009". The six detail cells default to
// empty, and the time is fixed so that ColumnOf can find it.
LogRow Row(int code, std::string host, std::string message, std::array<std::string, 6> details = {})
{
    LogRow row;
    row.code = LogCode{code};
    char text[8];
    std::snprintf(text, sizeof text, "%03d", code);
    row.codeText = text;
    row.timeText = "2026/12/14 06:00:00";
    row.host = std::move(host);
    row.message = std::move(message);
    row.details = std::move(details);
    return row;
}

// Where each cell starts, in display columns: found by the cell texts.
std::size_t ColumnOf(const std::string& line, const std::string& cell)
{
    // Takes the first match, so the searched cell text must not also appear earlier in the line.
    const auto at = line.find(cell);
    EXPECT_NE(at, std::string::npos) << cell << " in " << line;
    return DisplayWidth(line.substr(0, at));
}

// The parameter is a language number handed to StringTable::ForLanguage.
class TableLayoutLanguageTest : public ::testing::TestWithParam<int>
{
};

TEST_P(TableLayoutLanguageTest, ColumnsLineUpWhateverTheHostAndMessage)
{
    const StringTable& strings = StringTable::ForLanguage(GetParam());
    const std::vector<std::string> hosts = {"a", "camera-with-a-long-name.example", "Küche"};
    // The layout gets all hosts up front, so column widths are fixed before any row is formatted.
    const TableLayout layout(strings, Operation::AcquireInformation, hosts);

    const std::string mounted = strings.Get(Ids::kMounted);
    const std::string failed = strings.Get(Ids::kFailedToConnect);
    const std::string canSave = strings.Get(Ids::kCanSave);
    const std::string cannotSave = strings.Get(Ids::kCannotSave);
    const std::string lines[] = {
        layout.FormatRow(Row(5, "a", mounted, {"1024 / 7456", canSave, cannotSave, canSave, canSave, canSave})),
        layout.FormatRow(Row(301, "camera-with-a-long-name.example", failed)),
        layout.FormatRow(Row(5, "Küche", mounted, {"-", cannotSave, canSave, canSave, canSave, canSave})),
    };
    const std::string header = layout.HeaderLine();

    const std::size_t messageColumn = ColumnOf(header, strings.Get(Ids::kHeaderMessage));
    const std::size_t capacityColumn = ColumnOf(header, strings.Get(Ids::kHeaderCapacity));
    EXPECT_EQ(ColumnOf(lines[0], mounted), messageColumn);
    EXPECT_EQ(ColumnOf(lines[1], failed), messageColumn);
    EXPECT_EQ(ColumnOf(lines[2], mounted), messageColumn);
    EXPECT_EQ(ColumnOf(lines[0], "1024 / 7456"), capacityColumn);
    EXPECT_EQ(ColumnOf(lines[2], "- "), capacityColumn);
    // The message column must be wider than the longest message in the rows, so the capacity cell
    // never runs into it.
    EXPECT_GT(capacityColumn, messageColumn + DisplayWidth(failed));
    // The last cell is not padded, so no line may end in a blank.
    for (const std::string& line : lines)
        EXPECT_NE(line.back(), ' ') << line;
}

INSTANTIATE_TEST_SUITE_P(Languages, TableLayoutLanguageTest, ::testing::Values(1031, 1033, 1041, 2052));

// For mount, the message is the last column: there is no capacity header and nothing follows the
// message.
TEST(TableLayout, MountAndUnmountHaveNoCardColumns)
{
    const StringTable& strings = StringTable::ForLanguage(1033);
    const TableLayout layout(strings, Operation::Mount, {"cam"});
    const std::string header = layout.HeaderLine();
    EXPECT_EQ(header.find(strings.Get(Ids::kHeaderCapacity)), std::string::npos);

    const std::string line = layout.FormatRow(Row(9, "cam", strings.Get(Ids::kMountSucceeded)));
    // rfind from position 0 is a starts-with test: the line must begin with the padded code and a
    // blank.
    EXPECT_EQ(line.rfind("009 ", 0), 0u) << line;
    EXPECT_EQ(ColumnOf(line, "2026/12/14 06:00:00"), ColumnOf(header, strings.Get(Ids::kHeaderDateTime)));
    EXPECT_EQ(ColumnOf(line, "cam"), ColumnOf(header, strings.Get(Ids::kHeaderHostName)));
    EXPECT_EQ(ColumnOf(line, strings.Get(Ids::kMountSucceeded)), ColumnOf(header, strings.Get(Ids::kHeaderMessage)));
    EXPECT_EQ(line.substr(line.size() - strings.Get(Ids::kMountSucceeded).size()), strings.Get(Ids::kMountSucceeded));
}

}  // namespace
