/*
 * Checks the JSON text built by cli/JsonLine: JsonString's escaping of each kind of byte, then
 * FormatJsonLine's object for a log row, with its member order, which members a card row and an
 * error row get, and the given_up flag. Every output is read back with minijson::Parse, so a case
 * passes only if the exact text matches and a strict reader decodes it to the expected value. The
 * last test makes sure that reader refuses malformed JSON, so its acceptance means something.
 */
#include "cli/JsonLine.h"
#include "tests/cli/MiniJson.h"

#include "core/log/LogEntry.h"

#include <gtest/gtest.h>

namespace {

// One case: the input bytes, the exact JSON literal, and the decoded text, which differs from the
// input only where bytes that are no UTF-8 became U+FFFD.
struct EscapeCase
{
    std::string input;
    std::string json;     // what JsonString must print
    std::string decoded;  // what a JSON reader must get back
};

class JsonStringTest : public ::testing::TestWithParam<EscapeCase>
{
};

// Checking both the printed form and its parsed value catches an escape that looks right but
// decodes wrong, and a right value reached through an unexpected escape.
TEST_P(JsonStringTest, EscapesAndRoundTrips)
{
    const EscapeCase& c = GetParam();
    const std::string json = JsonString(c.input);
    EXPECT_EQ(json, c.json);
    // A bare string is a whole document here, because Document accepts any value at the top level.
    const auto parsed = minijson::Parse(json);
    ASSERT_TRUE(parsed.has_value()) << json;
    EXPECT_EQ(parsed->text, c.decoded);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts,
    JsonStringTest,
    ::testing::Values(
        EscapeCase{"cam-01", "\"cam-01\"", "cam-01"},
        EscapeCase{"", "\"\"", ""},
        EscapeCase{"say \"hi\"", "\"say \\\"hi\\\"\"", "say \"hi\""},
        EscapeCase{"C:\\cams", "\"C:\\\\cams\"", "C:\\cams"},
        EscapeCase{"a\tb\r\nc", "\"a\\tb\\r\\nc\"", "a\tb\r\nc"},
        EscapeCase{std::string("x\0y", 3), "\"x\\u0000y\"", std::string("x\0y", 3)},
        EscapeCase{"\x1b[2J\x7f", "\"\\u001b[2J\\u007f\"", "\x1b[2J\x7f"},
        EscapeCase{"a\x1f b", "\"a\\u001f b\"", "a\x1f b"},
        EscapeCase{"\b\f", "\"\\b\\f\"", "\b\f"},
        EscapeCase{"Kamera Küche", "\"Kamera Küche\"", "Kamera Küche"},
        EscapeCase{"マウントしました。", "\"マウントしました。\"", "マウントしました。"},
        EscapeCase{"\xF0\x9F\x93\xB7", "\"\xF0\x9F\x93\xB7\"", "\xF0\x9F\x93\xB7"},
        // The C1 controls and the line and paragraph separators, raw in
        // JSON, would steer a terminal or end a JavaScript line; the
        // characters next to them stay.
        EscapeCase{"a\xC2\x85" "b\xC2\x9B" "c", "\"a\\u0085b\\u009bc\"", "a\xC2\x85" "b\xC2\x9B" "c"},
        EscapeCase{"\xC2\x80\xC2\x9F\xC2\xA0", "\"\\u0080\\u009f\xC2\xA0\"", "\xC2\x80\xC2\x9F\xC2\xA0"},
        EscapeCase{"x\xE2\x80\xA8y\xE2\x80\xA9z\xE2\x80\xA7", "\"x\\u2028y\\u2029z\xE2\x80\xA7\"",
                   "x\xE2\x80\xA8y\xE2\x80\xA9z\xE2\x80\xA7"},
        // A lone C1 byte is no UTF-8 and never passes as a control.
        EscapeCase{"\x85\x9B", "\"\\ufffd\\ufffd\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Bytes that are no UTF-8 become U+FFFD so the line stays valid JSON.
        EscapeCase{"a\xFF" "b", "\"a\\ufffdb\"", "a\xEF\xBF\xBD" "b"},
        EscapeCase{"\xC3", "\"\\ufffd\"", "\xEF\xBF\xBD"},
        EscapeCase{"\xC0\xAF", "\"\\ufffd\\ufffd\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        EscapeCase{"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}));

// A card row whose details hold the capacity text first and five mode texts after it;
// FormatJsonLine must split them into "capacity" and "modes". The quote in host must be escaped
// for the line to parse.
LogRow MountedRow()
{
    LogRow row;
    row.icon = LogIcon::kInformation;
    row.code = LogCode{5};
    row.codeText = "005";
    row.timeText = "2026/12/14 06:00:00";
    row.host = "cam\"1";
    row.message = "Mounted.";
    row.details = {"1024 / 7456", "Can Save", "Cannot Save", "Can Save", "Can Save", "Cannot Save"};
    return row;
}
// clang-format on

TEST(JsonLine, CardRowCarriesCapacityAndModesInOrder)
{
    // One row must give exactly one line; no row field holds a newline, so any newline here would
    // come from the formatter.
    const std::string line = FormatJsonLine(MountedRow());
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto parsed = minijson::Parse(line);
    ASSERT_TRUE(parsed.has_value()) << line;
    // memberOrder records keys in the order they were read, which the members map cannot show.
    const std::vector<std::string> expectedOrder = {"code", "kind", "time", "host", "message", "capacity", "modes"};
    EXPECT_EQ(parsed->memberOrder, expectedOrder);
    // "code" is the number from LogCode 5, not codeText "005"; ReadInteger refuses leading zeros,
    // so a copy of codeText would not even parse.
    EXPECT_EQ(parsed->members.at("code").number, 5);
    EXPECT_EQ(parsed->members.at("kind").text, "information");
    EXPECT_EQ(parsed->members.at("time").text, "2026/12/14 06:00:00");
    EXPECT_EQ(parsed->members.at("host").text, "cam\"1");
    EXPECT_EQ(parsed->members.at("message").text, "Mounted.");
    EXPECT_EQ(parsed->members.at("capacity").text, "1024 / 7456");
    const auto& modes = parsed->members.at("modes").items;
    ASSERT_EQ(modes.size(), 5u);
    const std::vector<std::string> expectedModes = {"Can Save", "Cannot Save", "Can Save", "Can Save", "Cannot Save"};
    for (std::size_t k = 0; k < modes.size(); ++k)
        EXPECT_EQ(modes[k].text, expectedModes[k]) << k;
}

// An error row with no details, so neither "capacity" nor "modes" may appear.
LogRow ConnectFailedRow()
{
    LogRow row;
    row.icon = LogIcon::kError;
    row.code = LogCode{301};
    row.codeText = "301";
    row.timeText = "2026/12/14 06:00:01";
    row.host = "10.0.0.1";
    row.message = "Failed to connect to the camera.";
    return row;
}

TEST(JsonLine, ErrorRowHasNoCardFields)
{
    const auto parsed = minijson::Parse(FormatJsonLine(ConnectFailedRow()));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->members.at("code").number, 301);
    EXPECT_EQ(parsed->members.at("kind").text, "error");
    EXPECT_EQ(parsed->members.count("capacity"), 0u);
    EXPECT_EQ(parsed->members.count("modes"), 0u);
}

// A 301 that a stop made says so; a camera's own 301 carries no such member.
TEST(JsonLine, TellsAGivenUpCameraFromAnUnreachableOne)
{
    for (const bool givenUp : {false, true}) {
        // The test checks only that the row number 2 comes out as "row" and how the flag shows;
        // the file name and the number 3 are passed without being checked.
        const auto parsed = minijson::Parse(FormatJsonLine(ConnectFailedRow(), "north.csv", 2, 3, givenUp));
        ASSERT_TRUE(parsed.has_value()) << givenUp;
        EXPECT_EQ(parsed->members.at("code").number, 301) << givenUp;
        EXPECT_EQ(parsed->members.at("row").number, 2) << givenUp;
        // When false, given_up is left out entirely rather than written as false.
        EXPECT_EQ(parsed->members.count("given_up"), givenUp ? 1u : 0u);
        if (givenUp) {
            EXPECT_EQ(parsed->members.at("given_up").kind, minijson::Value::Kind::Bool);
            EXPECT_TRUE(parsed->members.at("given_up").boolean);
        }
    }
}

TEST(MiniJson, RejectsWhatJsonForbids)
{
    // Each text breaks one rule: trailing comma, raw tab in a string, unknown escape, text after
    // the document, unclosed array, lone high surrogate, leading zero.
    for (const char* bad : {"{\"a\":1,}", "\"raw\ttab\"", "\"\\x41\"", "{\"a\":1}{", "[1,2", "\"\\ud800\"", "01"})
        EXPECT_FALSE(minijson::Parse(bad).has_value()) << bad;
}

}  // namespace
