#include "cli/CliOptions.h"

#include "core/camera/CameraServer.h"

#include <gtest/gtest.h>

namespace {

struct GoodCall
{
    std::vector<std::string> args;
    int operation;
    std::string cameras;
    std::string log;
    int language;
    bool json;
};

class GoodCallTest : public ::testing::TestWithParam<GoodCall>
{
};

TEST_P(GoodCallTest, ParsesEveryField)
{
    const GoodCall& call = GetParam();
    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseArguments(call.args, options, error)) << error;
    EXPECT_EQ(options.action, CliOptions::Action::Run);
    EXPECT_EQ(options.operation, call.operation);
    EXPECT_EQ(options.camerasPath, call.cameras);
    EXPECT_EQ(options.logPath, call.log);
    EXPECT_EQ(options.languageId, call.language);
    EXPECT_EQ(options.json, call.json);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Calls,
    GoodCallTest,
    ::testing::Values(
        GoodCall{{"info", "--cameras", "c.csv"}, Operation::kAcquireInformation, "c.csv", "", 0, false},
        GoodCall{{"mount", "--cameras", "c.csv", "--log", "x.log"}, Operation::kMount, "c.csv", "x.log", 0, false},
        GoodCall{{"--cameras=c.csv", "unmount", "--json"}, Operation::kUnmount, "c.csv", "", 0, true},
        GoodCall{{"info", "--lang", "1031", "--cameras", "a b.csv"}, Operation::kAcquireInformation, "a b.csv", "", 1031, false},
        GoodCall{{"info", "--lang=2052", "--cameras", "c.csv", "--log=l.log"}, Operation::kAcquireInformation, "c.csv", "l.log", 2052, false},
        GoodCall{{"info", "--cameras", "-", "--lang", "3082"}, Operation::kAcquireInformation, "-", "", 3082, false}));

class BadCallTest : public ::testing::TestWithParam<std::vector<std::string>>
{
};
// clang-format on

TEST_P(BadCallTest, IsRefusedWithAReason)
{
    CliOptions options;
    std::string error;
    EXPECT_FALSE(ParseArguments(GetParam(), options, error));
    EXPECT_FALSE(error.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Calls,
    BadCallTest,
    ::testing::Values(std::vector<std::string>{},
                      std::vector<std::string>{"--cameras", "c.csv"},
                      std::vector<std::string>{"info"},
                      std::vector<std::string>{"info", "--cameras"},
                      std::vector<std::string>{"info", "--cameras", ""},
                      std::vector<std::string>{"format", "--cameras", "c.csv"},
                      std::vector<std::string>{"info", "--cameras", "c.csv", "--verbose"},
                      std::vector<std::string>{"info", "--cameras", "c.csv", "-x"},
                      std::vector<std::string>{"info", "mount", "--cameras", "c.csv"},
                      std::vector<std::string>{"info", "--cameras", "c.csv", "--lang", "1034"},
                      std::vector<std::string>{"info", "--cameras", "c.csv", "--lang", "01033"},
                      std::vector<std::string>{"info", "--cameras", "c.csv", "--lang", "1033x"},
                      std::vector<std::string>{"info", "--cameras", "c.csv", "--lang", ""},
                      std::vector<std::string>{"info", "--cameras", "c.csv", "--lang"},
                      std::vector<std::string>{"info", "--cameras", "c.csv", "--json=yes"}));

TEST(CliOptions, HelpAndVersionNeedNothingElse)
{
    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseArguments({"--help"}, options, error));
    EXPECT_EQ(options.action, CliOptions::Action::Help);
    ASSERT_TRUE(ParseArguments({"info", "--version"}, options, error));
    EXPECT_EQ(options.action, CliOptions::Action::Version);
}
// clang-format on

TEST(CliOptions, UsageNamesEveryOptionAndOperation)
{
    const std::string usage = UsageText();
    for (const char* word : {"info", "mount", "unmount", "--cameras", "--log", "--lang", "--json", "--help", "--version"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

}  // namespace
