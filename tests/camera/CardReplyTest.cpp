/*
 * Unit tests for the decimal field reader and the two card reply parsers. Each input is copied
 * into an ExactBuffer, so a parser that reads one byte beyond its view is caught by
 * AddressSanitizer. The ReadDecimalField table holds the reader to atoi-like rules: leading
 * whitespace, one optional sign, digits up to the first non-digit, and saturation at INT_MAX or
 * INT_MIN instead of overflow. The NeverReadsPastTheBody tests cut a view short inside a longer
 * string, so digits that follow in memory must be ignored.
 */
#include "core/camera/CardReply.h"
#include "core/camera/DecimalField.h"
#include "tests/support/PrintCodes.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

// A copy of text in a heap block of exactly its size, so that a parser that
// reads past the end trips AddressSanitizer.
class ExactBuffer
{
public:
    // The block holds exactly text.size() bytes with no terminator, and View hands the parser an
    // explicit length, not a NUL.
    explicit ExactBuffer(const std::string& text) : m_size(text.size()), m_bytes(std::make_unique<char[]>(text.size()))
    {
        text.copy(m_bytes.get(), text.size());
    }
    std::string_view View() const { return {m_bytes.get(), m_size}; }

private:
    std::size_t m_size;
    std::unique_ptr<char[]> m_bytes;
};

struct DecimalCase
{
    std::string text;
    int32_t expected;
};

TEST(ReadDecimalField, ReadsLikeAtoiWithinTheText)
{
    // "2147483648" saturates to INT_MAX and "-2147483649" to INT_MIN. "- 8" and "+-8" give 0,
    // because a sign must be followed directly by a digit.
    const DecimalCase cases[] = {
        {"", 0},
        {"abc", 0},
        {"0", 0},
        {"42", 42},
        {"42abc", 42},
        {"  \t\r\n\v\f17", 17},
        {"+8", 8},
        {"-8", -8},
        {"- 8", 0},
        {"+-8", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
        {"1 2", 1},
    };
    for (const DecimalCase& c : cases) {
        ExactBuffer buffer(c.text);
        EXPECT_EQ(ReadDecimalField(buffer.View()), c.expected) << '"' << c.text << '"';
    }
}

TEST(ReadDecimalField, StopsAtTheEndOfTheView)
{
    const std::string memory = "12345";
    EXPECT_EQ(ReadDecimalField(std::string_view(memory).substr(0, 2)), 12);
    // ReadDecimalFieldAt starts at the given offset within the view. In "12", offset 1 reads 2,
    // while offset 2 (the end) and 99 (beyond it) read 0 without touching memory.
    EXPECT_EQ(ReadDecimalFieldAt(std::string_view(memory).substr(0, 2), 1), 2);
    EXPECT_EQ(ReadDecimalFieldAt(std::string_view(memory).substr(0, 2), 2), 0);
    EXPECT_EQ(ReadDecimalFieldAt(std::string_view(memory).substr(0, 2), 99), 0);
}

TEST(ParseCardControlReply, SkipsTheFirstByte)
{
    // The reply is read as a decimal starting at its second byte. Sixty-three spaces and "9" make
    // 64 bytes, and the leading whitespace is skipped up to the 9.
    const DecimalCase cases[] = {
        {"", 0},
        {"x", 0},
        {"x0", 0},
        {"R102", 102},
        {"102", 2},  // the first byte is always skipped
        {"x-5", -5},
        {"x 7\r\n", 7},
        {"x103\r\nmore=1\r\n", 103},
        {"xabc", 0},
        {std::string(63, ' ') + "9", 9},
    };
    for (const DecimalCase& c : cases) {
        ExactBuffer buffer(c.text);
        EXPECT_EQ(ParseCardControlReply(buffer.View()), CardResult{c.expected}) << '"' << c.text << '"';
    }
}

TEST(ParseCardControlReply, NeverReadsPastTheBody)
{
    const std::string memory = "x12";
    // The view "x1" gives 1, even though "2" follows it in memory.
    EXPECT_EQ(ParseCardControlReply(std::string_view(memory).substr(0, 2)), CardResult{1});
}

struct InfoCase
{
    const char* name;
    std::string body;
    CardInformation expected;
};

void ExpectInfo(const CardInformation& actual, const CardInformation& expected, const char* name)
{
    EXPECT_EQ(actual.state, expected.state) << name;
    EXPECT_EQ(actual.capacity, expected.capacity) << name;
    EXPECT_EQ(actual.used, expected.used) << name;
    EXPECT_EQ(actual.recordingModes, expected.recordingModes) << name;
    EXPECT_EQ(actual.cardAccess, expected.cardAccess) << name;
}

// The state is read from the sixth byte (offset 5), so "12345678" gives 678. sdcc, sduc, sddr and
// sdac are found anywhere, even inside "xsdcc", and the value starts one byte after the name
// whatever the separator. The first occurrence wins. An sddr value of exactly "1" followed
// directly by LF or by the end of the body becomes 11111. sdac 1 forces 11111.
TEST(ParseCardInformationReply, Fields)
{
    // clang-format off
    const InfoCase cases[] = {
        {"full reply", "card=2\r\nsdcc=7634944\r\nsduc=1048576\r\nsddr=10110\r\nsdac=0\r\n",
         {CardState{2}, 7634944, 1048576, 10110, 0}},
        {"result starts at the sixth byte", "12345678\r\n", {CardState{678}, 0, 0, 0, 0}},
        {"sddr 1 ended by LF gives all modes", "card=1\nsddr=1\nsdac=0\n", {CardState{1}, 0, 0, 11111, 0}},
        {"sddr 1 ended by CR LF stays 1", "card=1\r\nsddr=1\r\nsdac=0\r\n", {CardState{1}, 0, 0, 1, 0}},
        {"sddr 1 at the very end gives all modes", "card=1\nsddr=1", {CardState{1}, 0, 0, 11111, 0}},
        {"sddr 01 ended by LF stays 1", "card=1\nsddr=01\n", {CardState{1}, 0, 0, 1, 0}},
        {"sddr 1 with a later far LF", "card=1\nsddr=1  \n", {CardState{1}, 0, 0, 1, 0}},
        {"sddr 2 ended by LF stays 2", "card=1\nsddr=2\n", {CardState{1}, 0, 0, 2, 0}},
        {"sdac 1 overrides sddr", "card=2\nsddr=00000\nsdac=1\n", {CardState{2}, 0, 0, 11111, 1}},
        {"sdac 1 overrides sddr 10110", "card=2\r\nsddr=10110\r\nsdac=1\r\n", {CardState{2}, 0, 0, 11111, 1}},
        {"sdac 0 keeps sddr", "card=2\r\nsddr=10110\r\nsdac=0\r\n", {CardState{2}, 0, 0, 10110, 0}},
        {"sdac 2 keeps sddr", "card=2\r\nsddr=00001\r\nsdac=2\r\n", {CardState{2}, 0, 0, 1, 2}},
        {"fields in any order, any separator", "card=0\nsdac:0\nsduc 12\nsdcc#34\n", {CardState{0}, 34, 12, 0, 0}},
        {"first occurrence wins", "card=2\nsdcc=1\nsdcc=2\n", {CardState{2}, 1, 0, 0, 0}},
        {"missing fields read as 0", "card=2\n", {CardState{2}, 0, 0, 0, 0}},
        {"empty body", "", {CardState{0}, 0, 0, 0, 0}},
        {"shorter than five bytes", "card", {CardState{0}, 0, 0, 0, 0}},
        {"name at the very end", "card=2\nsdcc", {CardState{2}, 0, 0, 0, 0}},
        {"name and separator at the end", "card=2\nsdcc=", {CardState{2}, 0, 0, 0, 0}},
        {"huge capacity saturates", "card=2\nsdcc=99999999999\n", {CardState{2}, INT_MAX, 0, 0, 0}},
        {"negative used", "card=2\nsduc=-5\n", {CardState{2}, 0, -5, 0, 0}},
        {"name inside another word", "card=2\nxsdcc=77\n", {CardState{2}, 77, 0, 0, 0}},
    };
    // clang-format on
    for (const InfoCase& c : cases) {
        ExactBuffer buffer(c.body);
        ExpectInfo(ParseCardInformationReply(buffer.View()), c.expected, c.name);
    }
}

TEST(ParseCardInformationReply, NeverReadsPastTheBody)
{
    const std::string memory = "card=2\nsdcc=123\nsddr=1\n";
    // Cut after "sdcc=1": the digits 23 that follow in memory are not read.
    const std::string_view cut = std::string_view(memory).substr(0, memory.find("23"));
    EXPECT_EQ(ParseCardInformationReply(cut).capacity, 1);
    // sddr lies past the cut, so the modes stay at their default of 0.
    EXPECT_EQ(ParseCardInformationReply(cut).recordingModes, 0);
    // Cut inside the name: "sdc" followed by "c=123" in memory is no field.
    const std::string_view name = std::string_view(memory).substr(0, memory.find("c=123"));
    EXPECT_EQ(ParseCardInformationReply(name).capacity, 0);
    // Cut right after "sddr=1": no LF within the body, so all modes.
    const std::string_view modes = std::string_view(memory).substr(0, memory.size() - 1);
    EXPECT_EQ(ParseCardInformationReply(modes).recordingModes, 11111);
}

}  // namespace
