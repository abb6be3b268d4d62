/*
 * Tests the parts that ImportCameraFile is made of, each on its own. These are splitting a line
 * into comma fields with optional double-quoted fields, and the two field readers that report
 * where the next field starts. They also include splitting text into lines, spotting marker and
 * comment lines, and checking imported fields in a fixed order. Last come the row defaults and the
 * mapping of import codes and open failures to message ids and display codes.
 */
#include "core/list/CameraFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Wraps each field in brackets so that an empty field stays visible and a missing field differs
// from an empty one. For example, an empty field followed by a gives [][a].
std::string Joined(const std::vector<std::string>& fields)
{
    std::string text;
    for (const auto& field : fields)
        text += "[" + field + "]";
    return text;
}

// Same bracket form for the line views that SplitTextLines returns.
std::string Joined(const std::vector<std::string_view>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += "[" + std::string(line) + "]";
    return text;
}

struct SplitCase
{
    std::string line;
    std::string fields;
};

class Split : public testing::TestWithParam<SplitCase>
{
};

// Worked trace for "ab"cd,e: the quoted field ab ends at its closing quote, the c after it is
// skipped, then d is read as a plain field up to the comma. A lone quote gives one empty field,
// and an unclosed quote runs to the end of the line, commas included.
TEST_P(Split, GivesTheFields)
{
    // Starts with a stale entry that no expected result contains, so each case also proves that
    // SplitCsvLine replaces the vector's contents rather than appending.
    std::vector<std::string> fields{"left over"};
    SplitCsvLine(GetParam().line, fields);
    EXPECT_EQ(Joined(fields), GetParam().fields) << GetParam().line;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    All,
    Split,
    testing::Values(SplitCase{"", ""},
                    SplitCase{"a", "[a]"},
                    SplitCase{"a,b,c", "[a][b][c]"},
                    SplitCase{"a,b,", "[a][b]"},          // a trailing comma adds no field
                    SplitCase{",a", "[][a]"},             // a leading comma starts with an empty field
                    SplitCase{"a,,b", "[a][][b]"},
                    SplitCase{",", "[]"},
                    SplitCase{",,", "[][]"},
                    SplitCase{"\"ab\"cd,e", "[ab][d][e]"},  // the byte after the closing quote is skipped
                    SplitCase{"\"a,b\",c", "[a,b][c]"},
                    SplitCase{"\"a\"\"b\",c", "[a\"b][c]"},
                    SplitCase{"\"\"\"\"", "[\"]"},
                    SplitCase{"\"\",x", "[][x]"},
                    SplitCase{"\"a\"", "[a]"},
                    SplitCase{"\"a\",", "[a]"},
                    SplitCase{"\"unterminated,x", "[unterminated,x]"},
                    SplitCase{"\"ends in doubled\"\"", "[ends in doubled\"]"},
                    SplitCase{"\"", "[]"},
                    SplitCase{"a\"b,c", "[a\"b][c]"},     // quotes inside a plain field are ordinary
                    SplitCase{" a , b ", "[ a ][ b ]"},   // nothing is trimmed
                    SplitCase{"x,\"y\",z", "[x][y][z]"},
                    SplitCase{"\xE3\x81\x82,\xE6\x97\xA5\"", "[\xE3\x81\x82][\xE6\x97\xA5\"]"}));

// Both readers take a start index and return the index just past the comma that ended the field,
// or the line length at the end. For "ab",cd from 0: the opening quote is at 0, ab at 1 and 2, the
// closing quote at 3, and the comma at 4 is skipped, giving 5.
TEST(FieldReaders, ReturnWhereTheNextFieldStarts)
{
    std::string field;
    EXPECT_EQ(ReadPlainField("ab,cd", 0, field), 3u);
    EXPECT_EQ(field, "ab");
    EXPECT_EQ(ReadPlainField("ab,cd", 3, field), 5u);
    EXPECT_EQ(field, "cd");
    EXPECT_EQ(ReadQuotedField("\"ab\",cd", 0, field), 5u);
    EXPECT_EQ(field, "ab");
    // Starting at 2 shows the quoted reader can begin mid-line. The doubled quote collapses to
    // one, and the return of 8 is the line length. The unclosed "open likewise returns its length,
    // 5.
    EXPECT_EQ(ReadQuotedField("x,\"a\"\"b\"", 2, field), 8u);
    EXPECT_EQ(field, "a\"b");
    EXPECT_EQ(ReadQuotedField("\"open", 0, field), 5u);
    EXPECT_EQ(field, "open");
}
// clang-format on

struct LinesCase
{
    std::string text;
    std::string lines;
};

class TextLines : public testing::TestWithParam<LinesCase>
{
};

// Lines split at LF. A CR is dropped only right before an LF, so lone CRs stay. A final LF adds no
// empty line, but a, LF, LF still gives [a][]. A 0x1A byte ends the text, so a, LF, 0x1A, LF gives
// only [a].
TEST_P(TextLines, AsTextModeReadsThem)
{
    EXPECT_EQ(Joined(SplitTextLines(GetParam().text)), GetParam().lines);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(All,
                         TextLines,
                         testing::Values(LinesCase{"", ""},
                                         LinesCase{"a", "[a]"},
                                         LinesCase{"a\n", "[a]"},
                                         LinesCase{"a\nb", "[a][b]"},
                                         LinesCase{"a\r\nb\r\n", "[a][b]"},
                                         LinesCase{"a\n\n", "[a][]"},
                                         LinesCase{"\n", "[]"},
                                         LinesCase{"a\rb\n", "[a\rb]"},     // a lone CR stays
                                         LinesCase{"a\r\r\n", "[a\r]"},
                                         LinesCase{"a\r", "[a\r]"},
                                         LinesCase{"a\nb\x1A" "c\nd", "[a][b]"},
                                         LinesCase{"\x1A" "a\n", ""},
                                         LinesCase{"a\n\x1A\n", "[a]"}));
// clang-format on

struct MarkerCase
{
    std::string line;
    bool marker;
};

class Marker : public testing::TestWithParam<MarkerCase>
{
};

// The marker must be Fenrowtool byte for byte, with no trimming, no case folding and no quote
// removal. A byte-order mark, a trailing CR or an extra letter spoils it. Leading empty fields are
// skipped, so ,,Fenrowtool,xyz passes, while ,,, has no word at all. Anything after the marker
// field is ignored.
TEST_P(Marker, FirstTokenMustBeTheMarkerWord)
{
    EXPECT_EQ(IsMarkerLine(GetParam().line), GetParam().marker) << GetParam().line;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(All,
                         Marker,
                         testing::Values(MarkerCase{"Fenrowtool", true},
                                         MarkerCase{"Fenrowtool,", true},
                                         MarkerCase{",,Fenrowtool,xyz", true},
                                         MarkerCase{"Fenrowtool,anything,\"at all\"", true},
                                         MarkerCase{"Fenrowtool ", false},
                                         MarkerCase{" Fenrowtool", false},
                                         MarkerCase{"\"Fenrowtool\"", false},
                                         MarkerCase{"fenrowtool", false},
                                         MarkerCase{"FENROWTOOL", false},
                                         MarkerCase{"\xEF\xBB\xBF" "Fenrowtool", false},
                                         MarkerCase{"Fenrowtools", false},
                                         MarkerCase{"Fenrowtool\r", false},
                                         MarkerCase{"", false},
                                         MarkerCase{",,,", false}));
// clang-format on

TEST(CommentLine, OnlyTheFirstByteCounts)
{
    // Only '#' as byte 0 makes a comment. A leading blank, an empty line or a quoted hash does
    // not, which is why the import treats an indented comment as the marker line.
    EXPECT_TRUE(IsCommentLine("#"));
    EXPECT_TRUE(IsCommentLine("# cameras,of,floor 2"));
    EXPECT_FALSE(IsCommentLine(" #"));
    EXPECT_FALSE(IsCommentLine(""));
    EXPECT_FALSE(IsCommentLine("\"#\""));
}

struct FieldsCase
{
    const char* name;
    std::vector<std::string> fields;
    int code;
};

class ImportedFields : public testing::TestWithParam<FieldsCase>
{
};

// Checks run in this order: field count, host, account, password, port. The first failure decides
// the code. Fewer than three fields gives 3 before any content is read, and an empty host with a
// 9-byte account gives the host's 4. The host must be 1 to 63 bytes. The account may be empty but
// not 9 bytes. The password may be neither empty nor 9 bytes. The port may be empty or valid port
// text. Fields after the fourth are not checked.
TEST_P(ImportedFields, ChecksInOrder)
{
    EXPECT_EQ(static_cast<int>(ValidateImportedFields(GetParam().fields)), GetParam().code) << GetParam().name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    All,
    ImportedFields,
    testing::Values(FieldsCase{"no fields", {}, 3},
                    FieldsCase{"two fields", {"cam", "root"}, 3},
                    FieldsCase{"two fields, empty host", {"", ""}, 3},
                    FieldsCase{"three fields", {"cam", "root", "pw"}, 0},
                    FieldsCase{"empty host", {"", "root", "pw"}, 4},
                    FieldsCase{"host 63 bytes", {std::string(63, 'h'), "root", "pw"}, 0},
                    FieldsCase{"host 64 bytes", {std::string(64, 'h'), "root", "pw"}, 4},
                    FieldsCase{"host before account", {"", "123456789", ""}, 4},
                    FieldsCase{"empty account", {"cam", "", "pw"}, 0},
                    FieldsCase{"account 8 bytes", {"cam", "12345678", "pw"}, 0},
                    FieldsCase{"account 9 bytes", {"cam", "123456789", "pw"}, 5},
                    FieldsCase{"account before password", {"cam", "123456789", ""}, 5},
                    FieldsCase{"empty password", {"cam", "root", ""}, 6},
                    FieldsCase{"password 9 bytes", {"cam", "root", "123456789"}, 6},
                    FieldsCase{"password before port", {"cam", "root", "", "1"}, 6},
                    FieldsCase{"empty port", {"cam", "root", "pw", ""}, 0},
                    FieldsCase{"port 8080", {"cam", "root", "pw", "8080"}, 0},
                    FieldsCase{"port 08080", {"cam", "root", "pw", "08080"}, 10},
                    FieldsCase{"port blank 80", {"cam", "root", "pw", " 80"}, 10},
                    FieldsCase{"port 1000", {"cam", "root", "pw", "1000"}, 10},
                    FieldsCase{"fifth field ignored", {"cam", "root", "pw", "80", "x,y"}, 0}));

// clang-format on

TEST(ImportedRow, DefaultsForAccountAndPort)
{
    // An empty account becomes root, and a missing or empty fourth field becomes port text 80.
    // Host and password are copied as given.
    const CameraRow three = RowFromImportedFields({"cam", "", "pw"});
    EXPECT_EQ(three.host, "cam");
    EXPECT_EQ(three.account, "root");
    EXPECT_EQ(three.password, "pw");
    EXPECT_EQ(three.portText, "80");
    const CameraRow four = RowFromImportedFields({"cam", "admin", "pw", "8080"});
    EXPECT_EQ(four.account, "admin");
    EXPECT_EQ(four.portText, "8080");
    EXPECT_EQ(RowFromImportedFields({"cam", "a", "pw", ""}).portText, "80");
}

struct MessageCase
{
    int code;
    int messageId;
    int displayCode;
};

class ImportMessage : public testing::TestWithParam<MessageCase>
{
};

TEST_P(ImportMessage, MapsTheCode)
{
    // Codes are cast from plain ints, so values with no named code can be tried. -1 gets the same
    // pair as 1, 3 and 7. For code 2 the message id and display code are equal, while the field
    // codes 4, 5, 6 and 10 map to different numbers.
    const ErrorMessage message = MessageForImportCode(static_cast<ImportCode>(GetParam().code));
    EXPECT_EQ(message.messageId, GetParam().messageId) << GetParam().code;
    EXPECT_EQ(static_cast<int>(message.displayCode), GetParam().displayCode) << GetParam().code;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(All,
                         ImportMessage,
                         testing::Values(MessageCase{1, 108, 408},
                                         MessageCase{2, 120, 120},
                                         MessageCase{3, 108, 408},
                                         MessageCase{4, 121, 103},
                                         MessageCase{5, 123, 105},
                                         MessageCase{6, 124, 106},
                                         MessageCase{7, 108, 408},
                                         MessageCase{10, 122, 104},
                                         MessageCase{-1, 108, 408}));
// clang-format on

TEST(OpenMessage, MapsTheFailure)
{
    // NotFound and OtherError share display code 412 but carry different message ids, so a check
    // on the display code alone cannot tell them apart.
    EXPECT_EQ(MessageForOpenError(CameraFileOpen::NotFound).messageId, 147);
    EXPECT_EQ(static_cast<int>(MessageForOpenError(CameraFileOpen::NotFound).displayCode), 412);
    EXPECT_EQ(MessageForOpenError(CameraFileOpen::InUse).messageId, 112);
    EXPECT_EQ(static_cast<int>(MessageForOpenError(CameraFileOpen::InUse).displayCode), 414);
    EXPECT_EQ(MessageForOpenError(CameraFileOpen::OtherError).messageId, 108);
    EXPECT_EQ(static_cast<int>(MessageForOpenError(CameraFileOpen::OtherError).displayCode), 412);
}

}  // namespace
