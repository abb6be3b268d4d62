// The texts of the error codes and the information codes.
#include "core/log/ErrorEntryText.h"
#include "core/log/LogCodes.h"
#include "core/platform/Platform.h"
#include "core/res/StringTable.h"
#include "tests/support/English.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using fenrow::test::English;

namespace {

// Pairs a log code with the exact English text ErrorEntryText must return for it.
struct MessageCase
{
    int code;
    const char* text;
};

TEST(ErrorEntryText, FillsTheTextOfKnownCodes)
{
    // Codes 301 and 320 share one text, and 403 keeps its "[%1]" placeholder unfilled, so the text
    // comes back as stored.
    const MessageCase cases[] = {
        {201, "The specified camera is not supported with this tool."},
        {301, "Failed to connect to the camera."},
        {302, "User authentication failed."},
        {320, "Failed to connect to the camera."},
        {403, "Camera control failed.[%1]"},
    };
    for (const MessageCase& c : cases)
        EXPECT_EQ(std::optional<std::string>(c.text), ErrorEntryText(LogCode{c.code}, English())) << "code " << c.code;
}

TEST(ErrorEntryText, HasNoTextForOtherCodes)
{
    // Neighbours of each known code, such as 300 and 303 around 301 and 302, check that only exact
    // codes get a text.
    for (const int code : {-1, 0, 1, 2, 3, 5, 9, 200, 202, 300, 303, 319, 321, 402, 404, 415, 416, 8011})
        EXPECT_EQ(std::nullopt, ErrorEntryText(LogCode{code}, English())) << "code " << code;
}

TEST(ErrorEntryText, SpeaksTheTableLanguage)
{
    const StringTable& german = StringTable::ForLanguage(fenrow::platform::kLangGerman);
    // value_or("") turns a missing text into an empty string, which then fails both comparisons
    // below.
    const std::string text = ErrorEntryText(LogCode{301}, german).value_or("");
    EXPECT_EQ(german.Get(110), text);
    // Fails if German entry 110 equals the English one.
    EXPECT_NE(English().Get(110), text);
}

TEST(LogCodes, InformationCodesAreFiveToNine)
{
    for (const int code : {5, 6, 7, 8, 9})
        EXPECT_TRUE(IsInformationCode(LogCode{code})) << "code " << code;
    // 4 and 10 sit just outside the range.
    for (const int code : {0, 1, 2, 3, 4, 10, 201, 301, 302, 320, 403, 415, 416})
        EXPECT_FALSE(IsInformationCode(LogCode{code})) << "code " << code;
}

}  // namespace
