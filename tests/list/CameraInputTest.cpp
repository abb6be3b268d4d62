/*
 * Tests the checks behind entering a camera by hand, in five parts. The first two are port text
 * and port number validity, and LeadingNumber parsing. Then comes ValidateInput, which reports the
 * first failing field with its message id and display code. The last two are how an error message
 * is formatted with its code, and how a CameraRow becomes a CameraEntry with a numeric port.
 */
#include "core/list/CameraInput.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct PortTextCase
{
    const char* text;
    bool valid;
};

class PortText : public testing::TestWithParam<PortTextCase>
{
};

// Only plain decimal digits are accepted, with no leading zero, sign or blank, and the value must
// be a valid port. 4294967376 is refused, so an overflowing number must not wrap around into
// range.
TEST_P(PortText, IsAcceptedExactlyWhenPlainDigitsOfAValidPort)
{
    EXPECT_EQ(IsValidPortText(GetParam().text), GetParam().valid) << '"' << GetParam().text << '"';
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(All,
                         PortText,
                         testing::Values(PortTextCase{"80", true},
                                         PortTextCase{"1024", true},
                                         PortTextCase{"8080", true},
                                         PortTextCase{"65535", true},
                                         PortTextCase{"1023", false},
                                         PortTextCase{"81", false},
                                         PortTextCase{"79", false},
                                         PortTextCase{"0", false},
                                         PortTextCase{"65536", false},
                                         PortTextCase{"99999", false},
                                         PortTextCase{"080", false},
                                         PortTextCase{"08080", false},
                                         PortTextCase{"", false},
                                         PortTextCase{" 80", false},
                                         PortTextCase{"80 ", false},
                                         PortTextCase{"+80", false},
                                         PortTextCase{"-80", false},
                                         PortTextCase{"80a", false},
                                         PortTextCase{"4294967376", false},  // 2^32 + 80
                                         PortTextCase{"99999999999999999999", false}));
// clang-format on

TEST(Port, NumberRange)
{
    // Valid ports are 80 and 1024 through 65535. 81, 443 and 1023 fall in the gap and are refused,
    // as are all values at or below 0.
    for (int32_t port : {80, 1024, 1025, 65534, 65535})
        EXPECT_TRUE(IsValidPort(port)) << port;
    for (int32_t port : {INT32_MIN, -80, 0, 79, 81, 443, 1023, 65536, INT32_MAX})
        EXPECT_FALSE(IsValidPort(port)) << port;
}

TEST(Port, LeadingNumber)
{
    // LeadingNumber reads the digits at the start and stops at the first other byte. It gives 0
    // when there are none, accepts leading zeros (unlike IsValidPortText) and clamps overflow to
    // INT32_MAX.
    EXPECT_EQ(LeadingNumber("123abc"), 123);
    EXPECT_EQ(LeadingNumber("0080"), 80);
    EXPECT_EQ(LeadingNumber("abc"), 0);
    EXPECT_EQ(LeadingNumber(""), 0);
    EXPECT_EQ(LeadingNumber("99999999999"), INT32_MAX);
}

struct InputCase
{
    const char* name;
    std::string host;
    std::string port;
    std::string account;
    std::string password;
    int messageId;  // 0: accepted
    int displayCode;
    // Checked only when messageId is nonzero. The accepted cases put Host here just to fill the
    // field.
    InputField field;
};

class Input : public testing::TestWithParam<InputCase>
{
};

// Checks run host, port, account, password, so all-empty input reports the host. Unlike file
// import, an empty port or account fails here rather than taking a default. Lengths count bytes,
// not characters: 21 three-byte characters make a 63-byte host and pass, while 3 make a 9-byte
// account and fail. A blank host is not trimmed and is accepted.
TEST_P(Input, FirstFailingCheckWins)
{
    const InputCase& c = GetParam();
    const auto error = ValidateInput(c.host, c.port, c.account, c.password);
    if (c.messageId == 0) {
        // The streamed text, including error->messageId, is only evaluated when the expectation
        // fails, which is exactly when error holds a value.
        EXPECT_FALSE(error.has_value()) << c.name << ": message " << error->messageId;
        return;
    }
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->messageId, c.messageId) << c.name;
    EXPECT_EQ(static_cast<int>(error->displayCode), c.displayCode) << c.name;
    EXPECT_EQ(static_cast<int>(error->field), static_cast<int>(c.field)) << c.name;
}

// 63 bytes is the longest host accepted and 64 the shortest refused.
const std::string k63(63, 'h');
const std::string k64(64, 'h');
// 22 three-byte characters: 22 characters, 66 bytes.
std::string Kana(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xE3\x81\x82";
    return text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    All,
    Input,
    testing::Values(
        InputCase{"all empty", "", "", "", "", Ids::kBadHostName, 103, InputField::Host},
        InputCase{"host empty, rest bad", "", "0", "", "", Ids::kBadHostName, 103, InputField::Host},
        InputCase{"port empty", "cam", "", "", "", Ids::kBadPort, 104, InputField::Port},
        InputCase{"port 080", "cam", "080", "root", "pw", Ids::kBadPort, 104, InputField::Port},
        InputCase{"port 1023", "cam", "1023", "root", "pw", Ids::kBadPort, 104, InputField::Port},
        InputCase{"account empty", "cam", "80", "", "", Ids::kBadAccount, 105, InputField::Account},
        InputCase{"password empty", "cam", "80", "root", "", Ids::kBadPassword, 106, InputField::Password},
        InputCase{"all good", "cam", "80", "root", "pw", 0, 0, InputField::Host},
        InputCase{"longest texts", k63, "65535", "12345678", "abcdefgh", 0, 0, InputField::Host},
        InputCase{"host 64 bytes", k64, "80", "root", "pw", Ids::kBadHostName, 103, InputField::Host},
        InputCase{"host 21 kana (63 bytes)", Kana(21), "80", "root", "pw", 0, 0, InputField::Host},
        InputCase{"host 22 kana (66 bytes)", Kana(22), "80", "root", "pw", Ids::kBadHostName, 103, InputField::Host},
        InputCase{"account 9 bytes", "cam", "80", "123456789", "pw", Ids::kBadAccount, 105, InputField::Account},
        InputCase{"account 3 kana (9 bytes)", "cam", "80", Kana(3), "pw", Ids::kBadAccount, 105, InputField::Account},
        InputCase{"password 9 bytes", "cam", "80", "root", "123456789", Ids::kBadPassword, 106, InputField::Password},
        InputCase{"blank host is a host", " ", "80", "root", "pw", 0, 0, InputField::Host}));

// Any number may stand behind a message, not only the named codes.
constexpr DisplayCode Code(int number)
{
    return static_cast<DisplayCode>(number);
}

// The message is followed by a space and the display code in parentheses, padded to at least three
// digits, so 5 shows as 005 and 1234 keeps four digits. The German case builds its expected text
// from the table itself, so it does not depend on the translated wording.
TEST(ErrorMessageText, MessageThenThreeDigitCode)
{
    const StringTable& english = StringTable::ForLanguage(1033);
    EXPECT_EQ(FormatErrorMessage(english, Ids::kBadHostName, Code(103)), "Please specify the hostname correctly. (103)");
    EXPECT_EQ(FormatErrorMessage(english, Ids::kTooManyCameras, Code(120)),
              "Exceed the maximum number of camera information. No more camera information can be added. (120)");
    EXPECT_EQ(FormatErrorMessage(english, Ids::kMounted, Code(5)), "Mounted. (005)");
    EXPECT_EQ(FormatErrorMessage(english, Ids::kMounted, Code(1234)), "Mounted. (1234)");
    const StringTable& german = StringTable::ForLanguage(1031);
    EXPECT_EQ(FormatErrorMessage(german, Ids::kBadPort, Code(104)), german.Get(Ids::kBadPort) + " (104)");
}
// clang-format on

TEST(CameraRowEntry, PortIsTheNumberOfTheText)
{
    // Aggregate braces fill CameraRow in member order, so the second value is the port text.
    // ToCameraEntry turns it into the number 65535.
    const CameraEntry entry = ToCameraEntry(CameraRow{"cam-1", "65535", "admin", "secret"});
    EXPECT_EQ(entry.host, "cam-1");
    EXPECT_EQ(entry.port, 65535);
    EXPECT_EQ(entry.account, "admin");
    EXPECT_EQ(entry.password, "secret");
    EXPECT_EQ(ToCameraEntry(CameraRow{"h", "80", "a", "p"}).port, 80);
    EXPECT_EQ(ToCameraEntry(CameraRow{"h", "1024", "a", "p"}).port, 1024);
}

}  // namespace
