/*
 * Checks how the command line is read into options and how the usage text reads. Tables of good
 * argument lists go through ParseArguments, and each resulting CliOptions field is compared.
 * Tables of bad lists must be refused with a non-empty reason. The --jobs and --prometheus tables
 * pin down value ranges and exact error texts. UsageText is searched for every option and for
 * words that depend on the platform. ParseCheckArguments is tested for the limits that check reads
 * and for the options it shares with info.
 */
#include "cli/CliOptions.h"

#include "cli/CheckCommand.h"

#include "core/camera/CardCodes.h"
#include "tests/support/PrintCodes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One accepted call and the fields it must yield. cameras is a single path, compared below as a
// one-element camerasPaths vector.
struct GoodCall
{
    std::vector<std::string> args;
    Operation operation;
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
    // ASSERT stops the case on a refused parse, so the field checks never read options from a
    // failed call. The parser's reason is printed with the failure.
    ASSERT_TRUE(ParseArguments(call.args, options, error)) << error;
    EXPECT_EQ(options.action, CliOptions::Action::Run);
    EXPECT_EQ(options.operation, call.operation);
    // Each case has one camera path, including "-" and "a b.csv". The space must not split the
    // value, and "-" is kept as a plain path.
    EXPECT_EQ(options.camerasPaths, std::vector<std::string>{call.cameras});
    EXPECT_EQ(options.logPath, call.log);
    EXPECT_EQ(options.languageId, call.language);
    EXPECT_EQ(options.json, call.json);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Calls,
    GoodCallTest,
    ::testing::Values(
        GoodCall{{"info", "--cameras", "c.csv"}, Operation::AcquireInformation, "c.csv", "", 0, false},
        GoodCall{{"mount", "--cameras", "c.csv", "--log", "x.log"}, Operation::Mount, "c.csv", "x.log", 0, false},
        GoodCall{{"--cameras=c.csv", "unmount", "--json"}, Operation::Unmount, "c.csv", "", 0, true},
        GoodCall{{"info", "--lang", "1031", "--cameras", "a b.csv"}, Operation::AcquireInformation, "a b.csv", "", 1031, false},
        GoodCall{{"info", "--lang=2052", "--cameras", "c.csv", "--log=l.log"}, Operation::AcquireInformation, "c.csv", "l.log", 2052, false},
        GoodCall{{"info", "--cameras", "-", "--lang", "3082"}, Operation::AcquireInformation, "-", "", 3082, false}));

// Each list must be refused: nothing at all, no operation, no --cameras, a missing or empty value,
// an unknown operation, an unknown long or short option, or two operations. --lang is refused for
// 1034, a leading zero, trailing letters, or an empty or absent value. --json is refused when it
// is given a value.
class BadCallTest : public ::testing::TestWithParam<std::vector<std::string>>
{
};
// clang-format on

TEST_P(BadCallTest, IsRefusedWithAReason)
{
    CliOptions options;
    std::string error;
    EXPECT_FALSE(ParseArguments(GetParam(), options, error));
    // A refusal without a reason fails too, so every refusal path in the parser must fill error.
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

// --help needs no operation and no --cameras. --version wins even after an operation with no
// camera file. The same options object serves both calls.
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

struct JobsCase
{
    const char* name;
    std::string text;
    // Zero marks a refused value, which works because zero itself is one of the refused inputs.
    int jobs;  // 0: refused
};

class JobsTest : public ::testing::TestWithParam<JobsCase>
{
};

TEST_P(JobsTest, AcceptsOneToSixtyFourOnly)
{
    const JobsCase& test = GetParam();
    CliOptions options;
    std::string error;
    // The rest of the call is valid, so only the --jobs value decides the outcome. For example
    // "64" passes and "65" fails.
    const bool parsed = ParseArguments({"info", "--cameras", "c.csv", "--jobs", test.text}, options, error);
    // Parsing must succeed exactly when a nonzero count is expected. Otherwise the reason must
    // name --jobs, shown by the find below.
    EXPECT_EQ(parsed, test.jobs != 0) << error;
    if (test.jobs != 0)
        EXPECT_EQ(options.jobs, test.jobs);
    else
        EXPECT_NE(error.find("--jobs"), std::string::npos) << error;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values,
                         JobsTest,
                         ::testing::Values(JobsCase{"One", "1", 1},
                                           JobsCase{"Eight", "8", 8},
                                           JobsCase{"SixtyFour", "64", 64},
                                           JobsCase{"Zero", "0", 0},
                                           JobsCase{"SixtyFive", "65", 0},
                                           JobsCase{"Negative", "-4", 0},
                                           JobsCase{"LeadingZero", "08", 0},
                                           JobsCase{"Word", "many", 0},
                                           JobsCase{"Trailing", "8x", 0},
                                           JobsCase{"Empty", "", 0},
                                           JobsCase{"Huge", "99999999999", 0}),
                         [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(CliOptions, FleetOptionsAndTheirDefaults)
{
    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseArguments({"info", "--cameras", "c.csv"}, options, error)) << error;
    // Without --jobs, --failed-cameras or --quiet, the parser fills in the class default, an empty
    // path and false.
    EXPECT_EQ(options.jobs, CliOptions::kDefaultJobs);
    EXPECT_EQ(options.failedCamerasPath, "");
    EXPECT_FALSE(options.quiet);

    // --cameras repeats in both the spaced and the inline form, and the paths are kept in the
    // order given: b, a, c.
    ASSERT_TRUE(ParseArguments({"info", "--cameras", "b.csv", "--cameras=a.csv", "--failed-cameras", "f.csv", "--quiet",
                                "--cameras", "c.csv", "--jobs=3"},
                               options, error))
        << error;
    EXPECT_EQ(options.camerasPaths, (std::vector<std::string>{"b.csv", "a.csv", "c.csv"}));
    EXPECT_EQ(options.failedCamerasPath, "f.csv");
    EXPECT_TRUE(options.quiet);
    EXPECT_EQ(options.jobs, 3);

    // -q is the short form of --quiet.
    ASSERT_TRUE(ParseArguments({"info", "-q", "--cameras", "c.csv"}, options, error)) << error;
    EXPECT_TRUE(options.quiet);

    // A flag left without its value, a value given to --quiet, and an empty camera path among
    // valid ones are all refused. bad.back() labels the failing case.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"info", "--cameras", "c.csv", "--failed-cameras"},
          std::vector<std::string>{"info", "--cameras", "c.csv", "--failed-cameras", ""},
          std::vector<std::string>{"info", "--cameras", "c.csv", "--quiet=yes"},
          std::vector<std::string>{"info", "--cameras", "c.csv", "--cameras", ""},
          std::vector<std::string>{"info", "--cameras", "c.csv", "--jobs"}}) {
        EXPECT_FALSE(ParseArguments(bad, options, error)) << bad.back();
        EXPECT_FALSE(error.empty());
    }
}

TEST(CliOptions, UsageNamesEveryOptionAndOperation)
{
    const std::string usage = UsageText();
    // The usage must mention all three operations, the check command and every option, including
    // --jobs, --failed-cameras, --quiet and --prometheus.
    for (const char* word : {"info", "mount", "unmount", "--cameras", "--log", "--lang", "--json", "--help",
                             "--version", "--jobs", "--failed-cameras", "--quiet", "--prometheus", "check"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

// The help speaks of what the system has: stop signals and file modes on
// POSIX, the console's keys and any folder name on Windows.
TEST(CliOptions, UsageSpeaksInTheSystemsTerms)
{
    const std::string usage = UsageText();
#ifdef _WIN32
    const char* const present[] = {"Ctrl+Break", "console window", "C:\\Kameras\\Übersicht", "UTF-8", "\"?\""};
    // On Windows the help must not use the POSIX wording at all.
    const char* const absent[] = {"SIGTERM", "SIGHUP", "143", "mode 0600", "0644", "descriptors"};
#else
    const char* const present[] = {"SIGTERM", "SIGHUP", "143", "mode 0600", "0644", "descriptors"};
    // On POSIX only the Windows console words are forbidden. The lists are not symmetric.
    const char* const absent[] = {"Ctrl+Break", "console window"};
#endif
    for (const char* word : present)
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    for (const char* word : absent)
        EXPECT_EQ(usage.find(word), std::string::npos) << word;
}

struct PrometheusCall
{
    const char* name;
    std::vector<std::string> args;
    // An empty error means the call is expected to be accepted. path is checked only then.
    std::string path;   // when accepted
    std::string error;  // when refused
};

// Prints just the case name, so a failing parameter shows as "Mount" rather than the raw bytes of
// the struct.
void PrintTo(const PrometheusCall& c, std::ostream* os)
{
    *os << c.name;
}

class PrometheusOptionTest : public ::testing::TestWithParam<PrometheusCall>
{
};

TEST_P(PrometheusOptionTest, GoesWithInfoAndAFileName)
{
    const PrometheusCall& call = GetParam();
    CliOptions options;
    std::string error;
    // Acceptance must match the expectation, and the error text must match exactly. On success
    // that means error stays empty.
    EXPECT_EQ(call.error.empty(), ParseArguments(call.args, options, error)) << error;
    EXPECT_EQ(call.error, error);
    if (call.error.empty()) {
        EXPECT_EQ(call.path, options.prometheusPath);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Calls, PrometheusOptionTest, ::testing::Values(
    PrometheusCall{"Info", {"info", "--cameras", "c.csv", "--prometheus", "m.prom"}, "m.prom", ""},
    PrometheusCall{"InlineValue", {"--prometheus=a b.prom", "info", "--cameras", "c.csv"}, "a b.prom", ""},
    PrometheusCall{"Absent", {"info", "--cameras", "c.csv"}, "", ""},
    PrometheusCall{"Mount", {"mount", "--cameras", "c.csv", "--prometheus", "m.prom"}, "",
                   "--prometheus goes with info only"},
    PrometheusCall{"Unmount", {"unmount", "--prometheus", "m.prom", "--cameras", "c.csv"}, "",
                   "--prometheus goes with info only"},
    PrometheusCall{"EmptyName", {"info", "--cameras", "c.csv", "--prometheus", ""}, "",
                   "--prometheus needs a file name"},
    PrometheusCall{"NoValue", {"info", "--cameras", "c.csv", "--prometheus"}, "",
                   "option --prometheus needs a value"}),
    [](const ::testing::TestParamInfo<PrometheusCall>& info) { return std::string(info.param.name); });
// clang-format on

TEST(CheckOptions, ReadTheLimitsAndTheOptionsSharedWithInfo)
{
    CheckOptions options;
    std::string error;
    // Limits are given as decimals and kept in hundredths: "70" becomes 7000 and "90.5" becomes
    // 9050. --cameras and --require-save may repeat and accumulate, and --jobs, --log and --lang
    // are read as for info.
    ASSERT_TRUE(ParseCheckArguments(
        {"--cameras", "a.csv", "--warning", "70", "--critical=90.5", "--require-save", "event,manual", "--jobs", "8",
         "--cameras=b.csv", "--require-save", "timer", "--log", "x.log", "--lang", "1041"},
        options, error))
        << error;
    EXPECT_EQ((std::vector<std::string>{"a.csv", "b.csv"}), options.camerasPaths);
    EXPECT_EQ(7000, options.limits.warningHundredths);
    EXPECT_EQ(9050, options.limits.criticalHundredths);
    // After "event,manual" and "timer", the first two of the five requireSave entries stay false
    // and the last three are true. Comma lists and repeats therefore combine.
    EXPECT_EQ((std::vector<bool>{false, false, true, true, true}),
              std::vector<bool>(std::begin(options.limits.requireSave), std::end(options.limits.requireSave)));
    EXPECT_EQ(8, options.jobs);
    EXPECT_EQ("x.log", options.logPath);
    EXPECT_EQ(1041, options.languageId);

    // The same options object is parsed again with only --cameras. The warning and critical limits
    // fall back to 8000 and 9500, jobs to the default and the log to empty, so a parse does not
    // keep values set by the previous call.
    ASSERT_TRUE(ParseCheckArguments({"--cameras", "a.csv"}, options, error)) << error;
    EXPECT_EQ(8000, options.limits.warningHundredths);
    EXPECT_EQ(9500, options.limits.criticalHundredths);
    EXPECT_EQ(CliOptions::kDefaultJobs, options.jobs);
    EXPECT_EQ("", options.logPath);
}

}  // namespace
