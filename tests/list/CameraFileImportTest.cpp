/*
 * Runs ImportCameraFile on whole texts and checks five things: the result code, the line it points
 * at, the rows, the raw fields, the kept data lines and any LineFinding. The table fixes the file
 * layout: optional lines starting with '#', then a marker line, then data lines that are validated
 * in file order. The first failing line stops the import and leaves rows empty, as the
 * second-line-bad case shows. The number of free places in the list is passed in, so the count
 * limit can fail a data line before its fields are checked. Separate tests fix the row defaults,
 * the line numbering and the size limit.
 */
#include "core/list/CameraFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Builds count data lines named cam0, cam1 and so on, each with three valid fields, so the
// count-limit cases differ only in how many rows they offer.
std::string DataLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "cam" + std::to_string(i) + ",root,pw\n";
    return text;
}

// One whole-file case. code and line are the expected result, and line is 0 when the failure
// belongs to no single line, as for an empty file. rows is the expected row count. finding
// defaults to None so most cases can leave it out.
struct ImportCase
{
    const char* name;
    std::string text;
    int freePlaces;
    int code;
    int line;
    int rows;
    LineFinding finding = LineFinding::None;
};

// Lets gtest print only the case name, not the whole text, when a case fails.
void PrintTo(const ImportCase& c, std::ostream* out)
{
    *out << c.name;
}

class Import : public testing::TestWithParam<ImportCase>
{
};

TEST_P(Import, GivesCodeLineAndRows)
{
    const ImportCase& c = GetParam();
    const CameraFileImport result = ImportCameraFile(c.text, c.freePlaces);
    EXPECT_EQ(static_cast<int>(result.code), c.code) << c.name;
    EXPECT_EQ(result.line, c.line) << c.name;
    EXPECT_EQ(static_cast<int>(result.rows.size()), c.rows) << c.name;
    // Fields are kept once per accepted row, so both vectors always have the same length,
    // including zero after a failure.
    EXPECT_EQ(result.fields.size(), result.rows.size()) << c.name;
    EXPECT_EQ(static_cast<int>(result.finding), static_cast<int>(c.finding)) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    All,
    Import,
    testing::Values(
        ImportCase{"empty file", "", 64, 1, 0, 0},
        ImportCase{"only comments", "# a\n#b\n", 64, 1, 0, 0},
        ImportCase{"only marker", "Fenrowtool\n", 64, 3, 0, 0},
        ImportCase{"marker and comments", "#x\nFenrowtool\n# none\n", 64, 3, 0, 0},
        ImportCase{"one camera", "Fenrowtool\ncam,root,pw\n", 64, 0, 0, 1},
        ImportCase{"no final line end", "Fenrowtool\ncam,root,pw", 64, 0, 0, 1},
        ImportCase{"comments around", "# before\nFenrowtool,v\n# between\ncam,root,pw\n#after\n", 64, 0, 0, 1},
        ImportCase{"marker after commas", ",,Fenrowtool,xyz\ncam,root,pw\n", 64, 0, 0, 1},
        ImportCase{"marker with blank", "Fenrowtool \ncam,root,pw\n", 64, 1, 1, 0},
        ImportCase{"quoted marker", "\"Fenrowtool\"\ncam,root,pw\n", 64, 1, 1, 0},
        ImportCase{"lower-case marker", "fenrowtool\ncam,root,pw\n", 64, 1, 1, 0},
        ImportCase{"byte-order mark", "\xEF\xBB\xBF" "Fenrowtool\ncam,root,pw\n", 64, 1, 1, 0, LineFinding::ByteOrderMark},
        ImportCase{"byte-order mark before a comment", "\xEF\xBB\xBF" "# cameras\nFenrowtool\n", 64, 1, 1, 0,
                   LineFinding::ByteOrderMark},
        ImportCase{"byte-order mark alone on the first line", "\xEF\xBB\xBF\nFenrowtool\ncam,root,pw\n", 64, 1, 1, 0,
                   LineFinding::ByteOrderMark},
        ImportCase{"header row after the marker", "Fenrowtool\nhost,account,password,port\n", 64, 10, 2, 0},
        ImportCase{"indented comment is the marker line", "# c\n #x\nFenrowtool\n", 64, 1, 2, 0},
        ImportCase{"empty line before marker", "\nFenrowtool\ncam,root,pw\n", 64, 1, 1, 0, LineFinding::EmptyLine},
        ImportCase{"empty data line", "Fenrowtool\ncam,root,pw\n\ncam2,root,pw\n", 64, 3, 3, 0, LineFinding::EmptyLine},
        ImportCase{"empty last line", "Fenrowtool\ncam,root,pw\n\n", 64, 3, 3, 0, LineFinding::EmptyLine},
        ImportCase{"too few fields", "Fenrowtool\ncam,root\n", 64, 3, 2, 0},
        ImportCase{"second line bad", "Fenrowtool\ncam,root,pw\ncam2,root,,80\n", 64, 6, 3, 0},
        ImportCase{"trailing comma leaves two fields", "Fenrowtool\ncam,root,\n", 64, 3, 2, 0},
        ImportCase{"bad port", "Fenrowtool\ncam,root,pw,1000\n", 64, 10, 2, 0},
        ImportCase{"CR LF lines", "Fenrowtool\r\ncam,root,pw\r\ncam2,,pw,8080\r\n", 64, 0, 0, 2},
        ImportCase{"lone CR stays in the field", "Fenrowtool\ncam,root,pw,80\r\r\n", 64, 10, 2, 0},
        ImportCase{"0x1A ends the text", "Fenrowtool\ncam,root,pw\n\x1A" "garbage\n\n", 64, 0, 0, 1},
        ImportCase{"62 rows, three lines", "Fenrowtool\n" + DataLines(3), 2, 2, 4, 0},
        ImportCase{"62 rows, two lines", "Fenrowtool\n" + DataLines(2), 2, 0, 0, 2},
        ImportCase{"62 rows, comments do not count", "Fenrowtool\n" + DataLines(2) + "#more\n", 2, 0, 0, 2},
        ImportCase{"one too many even if malformed", "Fenrowtool\n" + DataLines(2) + "\n", 2, 2, 4, 0},
        ImportCase{"full list with data line", "Fenrowtool\ncam,root,pw\n", 0, 2, 2, 0},
        ImportCase{"full list without data line", "Fenrowtool\n#none\n", 0, 3, 0, 0},
        ImportCase{"negative free places", "Fenrowtool\ncam,root,pw\n", -3, 2, 2, 0},
        ImportCase{"64 lines into empty list", "Fenrowtool\n" + DataLines(64), 64, 0, 0, 64},
        ImportCase{"65 lines into empty list", "Fenrowtool\n" + DataLines(65), 64, 2, 66, 0}));

// An empty account becomes root. A missing port, or one left empty by a trailing comma, becomes
// 80. A quoted host keeps its comma and turns a doubled quote into one. A fifth field is left out
// of the row but kept in fields.
TEST(Import, RowsGetDefaultsAndKeepFileOrder)
{
    const CameraFileImport result = ImportCameraFile(
        "Fenrowtool\n"
        "first,,pw1\n"
        "\"se,c\"\"ond\",admin,pw2,\n"
        "first,user,pw3,65535,ignored\n",
        64);
    // ASSERT stops the test here, so the index reads below never run on a short rows vector.
    ASSERT_EQ(static_cast<int>(result.code), 0);
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[0].host, "first");
    EXPECT_EQ(result.rows[0].account, "root");
    EXPECT_EQ(result.rows[0].password, "pw1");
    EXPECT_EQ(result.rows[0].portText, "80");
    EXPECT_EQ(result.rows[1].host, "se,c\"ond");
    EXPECT_EQ(result.rows[1].account, "admin");
    EXPECT_EQ(result.rows[1].portText, "80");
    EXPECT_EQ(result.rows[2].host, "first");  // a repeated host is added again
    EXPECT_EQ(result.rows[2].account, "user");
    EXPECT_EQ(result.rows[2].password, "pw3");
    EXPECT_EQ(result.rows[2].portText, "65535");
    EXPECT_EQ(result.fields[2].size(), 5u);
    EXPECT_EQ(result.fields[0][1], "");  // the fields stay as the file gave them
}
// clang-format on

struct LinesCase
{
    const char* name;
    std::string text;
    std::vector<int> numbers;
    std::vector<std::string> texts;
};

void PrintTo(const LinesCase& c, std::ostream* out)
{
    *out << c.name;
}

class ImportLines : public testing::TestWithParam<LinesCase>
{
};

// Numbers count every physical line from 1, comments and the marker included. The texts are the
// lines without their CR LF. A 0x1A byte ends the text even in the middle of a line, so
// cam1,root,pw followed by 0x1A keeps just cam1,root,pw.
TEST_P(ImportLines, NumbersTheAcceptedLinesFromOne)
{
    const LinesCase& c = GetParam();
    const CameraFileImport result = ImportCameraFile(c.text, 64);
    ASSERT_EQ(static_cast<int>(result.code), 0) << c.name;
    std::vector<int> numbers;
    std::vector<std::string> texts;
    for (const ImportedLine& line : result.dataLines) {
        numbers.push_back(line.number);
        texts.push_back(line.text);
    }
    EXPECT_EQ(numbers, c.numbers) << c.name;
    EXPECT_EQ(texts, c.texts) << c.name;
    // Each accepted row has exactly one data line, so the two vectors grow together.
    EXPECT_EQ(result.dataLines.size(), result.rows.size()) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    All,
    ImportLines,
    testing::Values(
        LinesCase{"right after the marker", "Fenrowtool\ncam1,root,pw\ncam2,root,pw\n",
                  {2, 3}, {"cam1,root,pw", "cam2,root,pw"}},
        LinesCase{"comments before and after the marker",
                  "# one\n#two\nFenrowtool,v\n# three\ncam1,root,pw\n#four\n#five\ncam2,,pw,8080\n#six\n",
                  {5, 8}, {"cam1,root,pw", "cam2,,pw,8080"}},
        LinesCase{"CR LF line ends",
                  "#a\r\nFenrowtool\r\n#b\r\ncam1,root,pw\r\ncam2,root,pw\r\n",
                  {4, 5}, {"cam1,root,pw", "cam2,root,pw"}},
        LinesCase{"0x1A ends the text",
                  "#a\nFenrowtool\ncam1,root,pw\n#b\ncam2,root,pw\n\x1A" "cam3,root,pw\n",
                  {3, 5}, {"cam1,root,pw", "cam2,root,pw"}},
        LinesCase{"0x1A right after the last line",
                  "Fenrowtool\r\n#a\r\ncam1,root,pw\x1A\r\n",
                  {3}, {"cam1,root,pw"}},
        LinesCase{"no final line end", "#a\nFenrowtool\n\"c,1\",root,pw", {3}, {"\"c,1\",root,pw"}},
        LinesCase{"all together",
                  "# head\r\n#\r\nFenrowtool\r\n#x\r\ncam1,root,pw\r\n#y\ncam2,root,pw,80\r\n#z\r\n\x1A" "#w\n",
                  {5, 7}, {"cam1,root,pw", "cam2,root,pw,80"}}));
// clang-format on

std::string FileOfSize(std::size_t size)
{
    // The prefix is a marker, one valid camera and an open comment line. resize pads that comment
    // with x bytes up to the requested size, so only the size decides the outcome.
    std::string text = "Fenrowtool\ncam,root,pw\n#";
    text.resize(size, 'x');
    return text;
}

TEST(Import, SizeLimitIsFourMebibytes)
{
    const CameraFileImport atLimit = ImportCameraFile(FileOfSize(kMaxCameraFileBytes), 64);
    EXPECT_EQ(static_cast<int>(atLimit.code), 3);
    EXPECT_EQ(atLimit.line, 0);
    EXPECT_TRUE(atLimit.rows.empty());

    const CameraFileImport below = ImportCameraFile(FileOfSize(kMaxCameraFileBytes - 1), 64);
    EXPECT_EQ(static_cast<int>(below.code), 0);
    EXPECT_EQ(below.rows.size(), 1u);
}

TEST(Import, SizeIsCheckedBeforeAnyLine)
{
    // Even a file whose first line would fail the marker test is refused for
    // its size.
    std::string text(kMaxCameraFileBytes, 'x');
    // The expected code is 3, the same as for a file with no data lines, not the 1 that a bad
    // first line gets.
    EXPECT_EQ(static_cast<int>(ImportCameraFile(text, 64).code), 3);
}

}  // namespace
