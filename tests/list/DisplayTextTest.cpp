/*
 * Tests DisplayUtf8, which keeps well-formed UTF-8 sequences and rewrites every other byte as the
 * two-byte UTF-8 form of that byte's value, so any input comes out as valid UTF-8. A scan over all
 * 256 byte values checks the output with Utf8SequenceLength.
 */
#include "core/list/DisplayText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct DisplayCase
{
    const char* name;
    std::string bytes;
    std::string shown;
};

void PrintTo(const DisplayCase& displayCase, std::ostream* out)
{
    *out << displayCase.name;
}

class DisplayUtf8Test : public ::testing::TestWithParam<DisplayCase>
{
};

// Overlong forms, surrogates, values past the Unicode range and cut-off sequences are all handled
// byte by byte. For example, 0xE9 alone becomes C3 A9, and a cut-off two-byte start becomes two
// widened bytes.
TEST_P(DisplayUtf8Test, ShowsEveryByte)
{
    EXPECT_EQ(DisplayUtf8(GetParam().bytes), GetParam().shown);
}

// The lambda uses each case name as the test name, so the names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayUtf8Test,
    ::testing::Values(DisplayCase{"Empty", "", ""}, DisplayCase{"Ascii", "cam-01.local", "cam-01.local"},
                      DisplayCase{"Utf8TwoBytes", "caf\xC3\xA9", "caf\xC3\xA9"},
                      DisplayCase{"Utf8ThreeBytes", "\xE6\x9D\xB1", "\xE6\x9D\xB1"},
                      DisplayCase{"Utf8FourBytes", "\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB7"},
                      DisplayCase{"Latin1Letter", "pass\xE9", "pass\xC3\xA9"},
                      DisplayCase{"Latin1BeforeAscii", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
                      DisplayCase{"StrayContinuation", "a\x80z", "a\xC2\x80z"},
                      DisplayCase{"CutOffSequence", "ab\xE6\x9D", "ab\xC3\xA6\xC2\x9D"},
                      DisplayCase{"OverlongSlash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
                      DisplayCase{"Surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
                      DisplayCase{"PastUnicode", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
                      DisplayCase{"ByteFF", "\xFF", "\xC3\xBF"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

TEST(DisplayUtf8Test, OutputIsAlwaysWellFormed)
{
    std::string every;
    // In ascending order, each lead byte from 0xC2 up is followed by a byte of at least 0xC3,
    // which is never a continuation byte, and 0x80 follows 0x7F. So no high byte starts a valid
    // sequence, and all 128 must be widened.
    for (int value = 0; value < 256; ++value)
        every.push_back(static_cast<char>(value));
    const std::string shown = DisplayUtf8(every);
    std::string_view rest = shown;
    while (!rest.empty()) {
        const std::size_t length = Utf8SequenceLength(rest);
        // A length of 0 marks a bad sequence. The ASSERT also ends the loop there, since
        // remove_prefix(0) would never advance.
        ASSERT_GT(length, 0u) << "at offset " << shown.size() - rest.size();
        rest.remove_prefix(length);
    }
    // 128 ASCII bytes stay single; the other 128 take two bytes each.
    EXPECT_EQ(shown.size(), 128u + 2u * 128u);
}

}  // namespace
