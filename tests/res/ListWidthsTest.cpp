/*
 * Tests the list column-width tables. LoadListWidths reads count 16-bit values, high byte first,
 * from a byte offset; it appends them to the vector and reads 0 for any byte outside the table.
 * ListWidthTable gives each language's 24-byte table and the English one for a language without
 * its own. ParseListWidthText turns decimal text into such a table.
 */
#include "core/res/ListWidths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each byte is split into two nibbles looked up in kDigits. The unsigned char keeps bytes above
// 0x7F from turning negative.
std::string Hex(std::string_view bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::vector<int> Read(std::string_view table, int count, int offset)
{
    std::vector<int> widths;
    LoadListWidths(widths, count, offset, table);
    return widths;
}

// value_or("") makes a missing table show up as wrong contents instead of a bad_optional_access.
std::string EnglishTable()
{
    return ListWidthTable(1033).value_or("");
}

TEST(ListWidths, EnglishTableHasTheRequiredBytes)
{
    EXPECT_EQ(Hex(EnglishTable()), "00 73 00 50 00 78 00 91 00 C3 00 69 00 00 00 00 00 37 00 9B 00 73 00 00");
}

// The offset counts bytes, so 16 starts at value 8. The 12-value table gives 55, 155, 115 and 0
// from there; the 6 values past its end read as 0.
TEST(ListWidths, LogListReadsPastTheEndAsZeros)
{
    std::vector<int> widths;
    LoadListWidths(widths, 10, 16, 1033);
    EXPECT_EQ(widths, (std::vector<int>{55, 155, 115, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ListWidths, CameraListReadsTheFirstThree)
{
    std::vector<int> widths;
    LoadListWidths(widths, 3, 0, 1033);
    EXPECT_EQ(widths, (std::vector<int>{115, 80, 120}));
}

// The existing 7 stays in front: values are appended, never written over.
TEST(ListWidths, AppendsBehindWhatTheArrayHolds)
{
    std::vector<int> widths{7};
    LoadListWidths(widths, 2, 0, EnglishTable());
    EXPECT_EQ(widths, (std::vector<int>{7, 115, 80}));
}

TEST(ListWidths, ShortTableLosesOnlyTheMissingBytes)
{
    std::string table = EnglishTable();
    table.resize(23);
    table[22] = '\x12';
    // Value 11 has its first byte only: it keeps it as the high byte.
    EXPECT_EQ(Read(table, 12, 0), (std::vector<int>{115, 80, 120, 145, 195, 105, 0, 0, 55, 155, 115, 0x1200}));
    // Offset 20 pairs bytes 20 and 21 into 115, bytes 22 and 23 into 0x1200, and bytes 24 and 25,
    // both outside the table, into 0.
    EXPECT_EQ(Read(table, 3, 20), (std::vector<int>{115, 0x1200, 0}));
}

struct OffsetCase
{
    int offset;
    int count;
    std::vector<int> expected;
};

class OddOffset : public testing::TestWithParam<OffsetCase>
{
};

// An odd offset pairs bytes across value boundaries: offset 1 reads bytes 1 and 2 as 0x7300.
// Offset -1 reads a 0 before byte 0, and a count of 0 or less appends nothing.
TEST_P(OddOffset, PairsTheBytesFromThatOffset)
{
    EXPECT_EQ(Read(EnglishTable(), GetParam().count, GetParam().offset), GetParam().expected)
        << "offset " << GetParam().offset;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(All,
                         OddOffset,
                         testing::Values(OffsetCase{1, 3, {0x7300, 0x5000, 0x7800}},
                                         OffsetCase{17, 3, {0x3700, 0x9B00, 0x7300}},
                                         OffsetCase{21, 3, {0x7300, 0x0000, 0}},
                                         OffsetCase{23, 2, {0, 0}},
                                         OffsetCase{24, 2, {0, 0}},
                                         OffsetCase{1000, 1, {0}},
                                         OffsetCase{-1, 2, {0x0000, 0x7300}},
                                         OffsetCase{0, 0, {}},
                                         OffsetCase{0, -3, {}}));
// clang-format on

TEST(ListWidths, EmptyTableGivesZeros)
{
    // The count alone sets the length, so an empty table still yields count zeros.
    EXPECT_EQ(Read("", 3, 0), (std::vector<int>{0, 0, 0}));
}

struct LanguageWidths
{
    int language;
    std::vector<int> values;
};

class LanguageTable : public testing::TestWithParam<LanguageWidths>
{
};

TEST_P(LanguageTable, HoldsTheTwelveValues)
{
    std::vector<int> widths;
    LoadListWidths(widths, 12, 0, GetParam().language);
    EXPECT_EQ(widths, GetParam().values) << GetParam().language;
    // Checked apart, because LoadListWidths pads with zeros and would hide a short table.
    EXPECT_EQ(ListWidthTable(GetParam().language).value_or("").size(), 24u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    All,
    LanguageTable,
    testing::Values(LanguageWidths{1031, {96, 92, 120, 184, 160, 160, 0, 0, 55, 155, 115, 0}},
                    LanguageWidths{1033, {115, 80, 120, 145, 195, 105, 0, 0, 55, 155, 115, 0}},
                    LanguageWidths{1036, {115, 80, 120, 145, 195, 151, 0, 0, 55, 155, 115, 0}},
                    LanguageWidths{1040, {115, 80, 120, 160, 195, 151, 0, 0, 55, 155, 115, 0}},
                    LanguageWidths{1041, {115, 120, 120, 145, 165, 131, 0, 0, 55, 155, 120, 0}},
                    LanguageWidths{2052, {115, 120, 120, 145, 165, 131, 0, 0, 55, 155, 120, 0}},
                    LanguageWidths{3082, {96, 76, 92, 192, 217, 156, 0, 0, 55, 155, 115, 0}},
                    // A language without a table of its own reads the English one.
                    LanguageWidths{1046, {115, 80, 120, 145, 195, 105, 0, 0, 55, 155, 115, 0}}));

TEST(ListWidthText, ConvertsToBigEndianPairs)
{
    // Lines starting with '#', blank lines, CR LF endings, spaces and tabs are all accepted. One
    // bad token refuses the whole text.
    const auto table = ParseListWidthText("# widths\n1 256\r\n\n  65535\t0x\n");
    EXPECT_FALSE(table.has_value());  // "0x" is no decimal value
    const auto good = ParseListWidthText("# widths\n1 256\r\n\n  65535\t0\n#9\n");
    ASSERT_TRUE(good.has_value());
    // Each value gives two bytes, high first: 1 gives 00 01, 256 gives 01 00, 65535 gives FF FF.
    EXPECT_EQ(Hex(*good), "00 01 01 00 FF FF 00 00");
    // The "x" default tells an empty table apart from a refusal.
    EXPECT_EQ(ParseListWidthText("").value_or("x"), "");
}
// clang-format on

class BadWidthText : public testing::TestWithParam<const char*>
{
};

TEST_P(BadWidthText, IsRefused)
{
    EXPECT_FALSE(ParseListWidthText(GetParam()).has_value()) << GetParam();
}

// These are refused: values above 16 bits, commas, signs, trailing letters, overflow, and a '#'
// after a leading space, which is not taken as a comment.
INSTANTIATE_TEST_SUITE_P(All, BadWidthText, testing::Values("65536", "1,2", "-1", "+5", "12a", "99999999999", " #1"));

}  // namespace
