/*
 * Table tests for SettingsQuery's helpers. ParseSettings splits text into name=value lines at CR,
 * LF or CRLF and writes them into a SettingsMap. BuildQueryPath joins a name and value after
 * "/admin/-set-?". CheckStatusOf maps a reply's first line and length to an AdminCode. Every parse
 * adds an entry with an empty name and an empty value, even for empty text. Entries already in the
 * map stay unless a line of the same name overwrites them.
 */
#include "core/camera/SettingsQuery.h"

#include "tests/support/PrintCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseCase
{
    const char* name;
    std::string text;
    SettingsMap expected;
};

// gtest uses this to name a failing parameter by its label instead of dumping its text and map.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseSettingsTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseSettingsTest, GivesTheExpectedMap)
{
    const ParseCase& c = GetParam();
    SettingsMap map;
    // The map is filled in place, not returned, which is why entries already in it can survive.
    SettingsQuery::ParseSettings(map, c.text);
    EXPECT_EQ(map, c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseSettingsTest,
    ::testing::Values(
        ParseCase{"EmptyTextGivesOnlyTheEmptyName", "", {{"", ""}}},
        ParseCase{"OnlyLineBreaks", "\r\n\n\r\r\n", {{"", ""}}},
        ParseCase{"StatusLineIsAnEntry", "Status=0\r\nValra00=OCL-D110\r\n",
                  {{"Status", "0"}, {"Valra00", "OCL-D110"}, {"", ""}}},
        ParseCase{"LfOnly", "Status=0\nValra00=OCL-D110\n", {{"Status", "0"}, {"Valra00", "OCL-D110"}, {"", ""}}},
        ParseCase{"CrOnly", "Status=0\rValra00=OCL-D110\r", {{"Status", "0"}, {"Valra00", "OCL-D110"}, {"", ""}}},
        ParseCase{"NoFinalLineBreak", "a=1\r\nb=2", {{"a", "1"}, {"b", "2"}, {"", ""}}},
        ParseCase{"EmptyLinesAddNothing", "a=1\r\n\r\n\r\n\nb=2\r\n\r\n", {{"a", "1"}, {"b", "2"}, {"", ""}}},
        ParseCase{"SecondEqualsBelongsToTheValue", "a=b=c\n", {{"a", "b=c"}, {"", ""}}},
        ParseCase{"LeadingEqualsMakesTheWholeLineAName", "=abc\n", {{"=abc", ""}, {"", ""}}},
        ParseCase{"NoEqualsMakesTheWholeLineAName", "just text\n", {{"just text", ""}, {"", ""}}},
        ParseCase{"EqualsAtTheEndGivesTheEmptyValue", "name=\n", {{"name", ""}, {"", ""}}},
        ParseCase{"NothingIsTrimmed", " a = b \n", {{" a ", " b "}, {"", ""}}},
        ParseCase{"LastValueWins", "m=1\nx=0\nm=2\n", {{"m", "2"}, {"x", "0"}, {"", ""}}},
        ParseCase{"NamesAreCaseSensitive", "A=1\na=2\n", {{"A", "1"}, {"a", "2"}, {"", ""}}},
        ParseCase{"NulByteStaysInTheValue", std::string("a=x\0y\n", 6), {{"a", std::string("x\0y", 3)}, {"", ""}}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Each text has four lines: Status, Valra00, "name" with an empty value, and "=x", which becomes a
// name of its own. With the empty entry that makes 5.
TEST(ParseSettingsLineEnds, CrLfLfAndCrGiveTheSameMap)
{
    SettingsMap crlf;
    SettingsMap lf;
    SettingsMap cr;
    SettingsQuery::ParseSettings(crlf, "Status=0\r\nValra00=OCL-K310\r\nname=\r\n=x\r\n");
    SettingsQuery::ParseSettings(lf, "Status=0\nValra00=OCL-K310\nname=\n=x\n");
    SettingsQuery::ParseSettings(cr, "Status=0\rValra00=OCL-K310\rname=\r=x\r");
    EXPECT_EQ(crlf, lf);
    EXPECT_EQ(crlf, cr);
    EXPECT_EQ(crlf.size(), 5u);
}
// clang-format on

TEST(ParseSettingsMap, KeepsEntriesAlreadyInTheMap)
{
    // "kept" survives the parse, "a" is overwritten with the new value, and the empty entry is
    // added.
    SettingsMap map{{"kept", "yes"}, {"a", "old"}};
    SettingsQuery::ParseSettings(map, "a=new\n");
    EXPECT_EQ(map, (SettingsMap{{"kept", "yes"}, {"a", "new"}, {"", ""}}));
}

struct QueryPathCase
{
    const char* name;
    const char* value;
    std::string expected;
};

// A null value gives the same path as an empty one, and the value is put in unescaped, so blanks
// and ampersands reach the path as they are.
TEST(BuildQueryPath, JoinsNameAndValue)
{
    // clang-format off
    const QueryPathCase cases[] = {
        {"el", "*", "/admin/-set-?el=*"},
        {"el", "", "/admin/-set-?el="},
        {"el", nullptr, "/admin/-set-?el="},
        {"el", "Valra00", "/admin/-set-?el=Valra00"},
        {"x", "a b&c", "/admin/-set-?x=a b&c"},
    };
    // clang-format on
    for (const QueryPathCase& c : cases)
        EXPECT_EQ(SettingsQuery::BuildQueryPath(c.name, c.value), c.expected)
            << "value " << (c.value ? c.value : "(null)");
}

}  // namespace

namespace {

TEST(CheckStatusOf, NeedsAStatusLineAndTwelveBytes)
{
    // Twelve bytes is the least that passes: "Status=0\r\nAB" gives 0 and the eleven-byte
    // "Status=0\r\nA" gives -3. Status 1 maps to -4 and status 2 to -5. Any other first line gives
    // -3: an unknown digit, "00", a trailing blank, other capitals, or a NUL in place of the line
    // break.
    const std::pair<std::string, int> cases[] = {
        {"", -3},
        {"Status=0\r\nA", -3},
        {"Status=0\r\nAB", 0},
        {"Status=0\nABC", 0},
        {"Status=0\rABC", 0},
        {"Status=1\r\nAB", -4},
        {"Status=2\nABC", -5},
        {"Status=3\nABC", -3},
        {"Status=x\nABC", -3},
        {"Status=00\nAB", -3},
        {"Status=0 \nAB", -3},
        {"STATUS=0\nABC", -3},
        {std::string("Status=0\0ABC", 12), -3},
    };
    for (const auto& [reply, expected] : cases)
        EXPECT_EQ(SettingsQuery::CheckStatusOf(reply), AdminCode{expected}) << reply;
}

}  // namespace
