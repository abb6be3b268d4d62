// The monitoring plugin's verdict, from hand-made run reports: each
// camera's state at the edges of the thresholds, the worst one as the
// run's, the status line's summary and performance data, and the parsing
// and formatting helpers.
#include "cli/CheckEvaluation.h"

#include "core/camera/CardCodes.h"
#include "core/log/LogCodes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// The states by name in failure messages.
void PrintTo(CheckState state, std::ostream* os)
{
    *os << StatusWord(state);
}

namespace {

// A 10,000 KiB card: one KiB is 0.01 %, so the thresholds fall on whole KiB.
constexpr int kCardKiB = 10000;

// Builds a reached, logged camera whose outcome error equals code. The Unreachable and
// CardRequestFailed cases share ConnectFailed and differ only in settingsAnswered.
CameraReport Camera(LogCode code, CameraOutcome::Kind kind, bool settingsAnswered = true)
{
    CameraReport camera;
    camera.host = "cam-1";
    camera.port = 8080;
    camera.file = "north.csv";
    camera.logged = true;
    camera.code = code;
    camera.outcome.kind = kind;
    camera.outcome.error = code;
    camera.outcome.settingsAnswered = settingsAnswered;
    return camera;
}

// Sizes are in KiB. With the default 10,000 KiB card, usedKiB / 100 is the percentage, so 8000 is
// 80.00 %.
CameraReport Mounted(int usedKiB, int modes = 0, int capacityKiB = kCardKiB)
{
    CameraReport camera = Camera(LogCode::Mounted, CameraOutcome::Kind::CardInfo);
    camera.outcome.state = CardState::Mounted;
    camera.outcome.capacity = capacityKiB;
    camera.outcome.used = usedKiB;
    camera.outcome.modes = modes;
    return camera;
}

// Gives a card state with no capacity figures, as used for NotMounted and NoCard.
CameraReport InState(LogCode code, CardState state)
{
    CameraReport camera = Camera(code, CameraOutcome::Kind::CardInfo);
    camera.outcome.state = state;
    return camera;
}

// Sets only host and port: logged stays false and the outcome keeps its defaults, which evaluate
// as Unknown "not reached".
CameraReport NotReached()
{
    CameraReport camera;
    camera.host = "cam-1";
    camera.port = 8080;
    return camera;
}

// Given up by a second stop while its settings query was under way: logged
// as 301, as an unreachable camera is.
CameraReport GivenUp()
{
    // The error code and settingsAnswered match the Unreachable case; only givenUp turns the
    // verdict into Unknown "given up".
    CameraReport camera = Camera(LogCode::ConnectFailed, CameraOutcome::Kind::Error, false);
    camera.outcome.givenUp = true;
    return camera;
}

// The cases show that index 4 yields "cannot save in manual mode" when modes is 1 and passes when
// modes is 11110; without it, modes 1 is OK.
CheckLimits RequiringManual()
{
    CheckLimits limits;
    limits.requireSave[4] = true;
    return limits;
}

struct VerdictCase
{
    const char* name;
    CameraReport camera;
    CheckLimits limits;
    CheckState state;
    std::string detail;  // the camera's line; empty when it is OK
};

// Prints only the case name, so gtest's failure output names the case instead of dumping the
// struct's bytes.
void PrintTo(const VerdictCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraVerdictTest : public ::testing::TestWithParam<VerdictCase>
{
};

// With one camera and a completed run, the state comes from that camera alone. The limits read in
// hundredths of a percent, and the defaults report as 80% and 95%. An alert starts at the limit
// itself: 7999 KiB is OK and 8000 is WARNING. The shown percentage truncates rather than rounds,
// so 9499 KiB shows 94.9%. In FullAndCannotSave the 90% warning and the mode fault join with "; "
// on one line under the worse state.
TEST_P(CameraVerdictTest, GivesTheStateAndTheLine)
{
    const VerdictCase& c = GetParam();
    RunReport report;
    report.completed = true;
    report.cameras = {c.camera};
    const CheckResult result = EvaluateCheck(report, c.limits);
    EXPECT_EQ(static_cast<int>(c.state), static_cast<int>(result.state)) << result.statusLine;
    const std::vector<std::string> expected =
        c.detail.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.detail};
    EXPECT_EQ(expected, result.details);
    // The status line must begin with StatusWord of the expected state, followed by a count of one
    // camera.
    EXPECT_EQ(0u, result.statusLine.find(StatusWord(c.state) + " - 1 camera: ")) << result.statusLine;
}

// clang-format off
const VerdictCase kVerdictCases[] = {
    {"Empty", Mounted(1), {}, CheckState::Ok, ""},
    {"JustBelowWarning", Mounted(7999), {}, CheckState::Ok, ""},
    {"ExactlyAtWarning", Mounted(8000), {}, CheckState::Warning,
     "WARNING - cam-1:8080: card 80.0% used (warning at 80%)"},
    {"JustBelowCritical", Mounted(9499), {}, CheckState::Warning,
     "WARNING - cam-1:8080: card 94.9% used (warning at 80%)"},
    {"ExactlyAtCritical", Mounted(9500), {}, CheckState::Critical,
     "CRITICAL - cam-1:8080: card 95.0% used (critical at 95%)"},
    {"Full", Mounted(kCardKiB), {}, CheckState::Critical,
     "CRITICAL - cam-1:8080: card 100.0% used (critical at 95%)"},
    {"FractionalWarningJustBelow", Mounted(9249), CheckLimits{9250, 9900, {}}, CheckState::Ok, ""},
    {"FractionalWarningExactly", Mounted(9250), CheckLimits{9250, 9900, {}}, CheckState::Warning,
     "WARNING - cam-1:8080: card 92.5% used (warning at 92.50%)"},
    // No figures: nothing to compare, the card is mounted.
    {"NoCapacityFigures", Mounted(0), {}, CheckState::Ok, ""},
    {"RequiredModeCanSave", Mounted(1, 11110), RequiringManual(), CheckState::Ok, ""},
    {"RequiredModeCannotSave", Mounted(1, 1), RequiringManual(), CheckState::Critical,
     "CRITICAL - cam-1:8080: cannot save in manual mode"},
    {"OtherModeCannotSave", Mounted(1, 1), {}, CheckState::Ok, ""},
    {"FullAndCannotSave", Mounted(9000, 1), RequiringManual(), CheckState::Critical,
     "CRITICAL - cam-1:8080: card 90.0% used (warning at 80%); cannot save in manual mode"},
    {"NotMounted", InState(LogCode::NotMounted, CardState::NotMounted), {}, CheckState::Critical,
     "CRITICAL - cam-1:8080: memory card not mounted"},
    {"NoCard", InState(LogCode::NoCard, CardState::NoCard), {}, CheckState::Critical,
     "CRITICAL - cam-1:8080: no memory card inserted"},
    {"Unreachable", Camera(LogCode::ConnectFailed, CameraOutcome::Kind::Error, false), {}, CheckState::Critical,
     "CRITICAL - cam-1:8080: camera unreachable"},
    {"CardRequestFailed", Camera(LogCode::ConnectFailed, CameraOutcome::Kind::Error, true), {},
     CheckState::Critical, "CRITICAL - cam-1:8080: card information request failed"},
    {"AccountRefused", Camera(LogCode::AuthFailed, CameraOutcome::Kind::Error, false), {}, CheckState::Critical,
     "CRITICAL - cam-1:8080: account refused"},
    {"NotSupported", Camera(LogCode::NotSupported, CameraOutcome::Kind::Error, true), {}, CheckState::Critical,
     "CRITICAL - cam-1:8080: camera not supported"},
    {"NotReached", NotReached(), {}, CheckState::Unknown,
     "UNKNOWN - cam-1:8080: not reached, the run was stopped"},
    {"GivenUp", GivenUp(), {}, CheckState::Unknown, "UNKNOWN - cam-1:8080: given up, the run was stopped"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cameras, CameraVerdictTest, ::testing::ValuesIn(kVerdictCases),
                         [](const ::testing::TestParamInfo<VerdictCase>& info) {
                             // Each case name becomes the test's name suffix, so names must be
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// States rank Critical, then Warning, then Unknown, then OK. Each non-OK camera adds one detail
// line, which is why three are expected for four cameras.
TEST(CheckVerdict, IsTheWorstCameraCriticalBeforeWarningBeforeUnknown)
{
    RunReport report;
    report.completed = true;
    report.cameras = {Mounted(1), NotReached()};
    EXPECT_EQ(CheckState::Unknown, EvaluateCheck(report, {}).state);
    report.cameras.push_back(Mounted(8500));
    EXPECT_EQ(CheckState::Warning, EvaluateCheck(report, {}).state);
    report.cameras.push_back(InState(LogCode::NoCard, CardState::NoCard));
    const CheckResult result = EvaluateCheck(report, {});
    EXPECT_EQ(CheckState::Critical, result.state);
    EXPECT_EQ(3u, result.details.size());
    EXPECT_EQ(0u, result.statusLine.find("FENROWTOOL CRITICAL - 4 cameras: 1 critical, 1 warning, 1 unknown, 1 OK |"))
        << result.statusLine;
}

// Sizes convert from KiB to bytes: 1024 KiB is 1048576 B and 10000 KiB is 10240000 B. The warning
// and critical fields are ThresholdBytes of the capacity at 8000 and 9500, which gives 8191999 and
// 9727999. A quote in the host is doubled, and a blank makes the label quoted. The NoCard camera
// adds no performance data, and states with a zero count are left out of the summary.
TEST(CheckVerdict, StatusLineCarriesEachCardsPerformanceData)
{
    RunReport report;
    report.completed = true;
    CameraReport second = Mounted(9000, 0, 20000);
    second.host = "cam 'b'";
    second.port = 80;
    report.cameras = {Mounted(1024), second, InState(LogCode::NoCard, CardState::NoCard)};
    const CheckResult result = EvaluateCheck(report, {});
    EXPECT_EQ(
        "FENROWTOOL CRITICAL - 3 cameras: 1 critical, 2 OK | "
        "'cam-1:8080 used'=1048576B;8191999;9727999;0;10240000 'cam-1:8080 total'=10240000B;;;0 "
        "'cam ''b'':80 used'=9216000B;16383999;19455999;0;20480000 'cam ''b'':80 total'=20480000B;;;0",
        result.statusLine);
}

TEST(CheckVerdict, AllGoodIsOkWithoutDetailLines)
{
    RunReport report;
    report.completed = true;
    report.cameras = {Mounted(10), Mounted(20)};
    // A second port keeps the two cameras' labels distinct.
    report.cameras[1].port = 8081;
    const CheckResult result = EvaluateCheck(report, {});
    EXPECT_EQ(CheckState::Ok, result.state);
    EXPECT_EQ(0u, result.statusLine.find("FENROWTOOL OK - 2 cameras: 2 OK | 'cam-1:8080 used'=10240B;"))
        << result.statusLine;
    // With no detail lines, the whole output is the status line and a newline.
    EXPECT_EQ(result.statusLine + "\n", FormatCheckOutput(result));
}

// An incomplete run, or a message passed as the third argument, lifts an OK result to Unknown and
// is appended after the summary with "; ".
TEST(CheckVerdict, AStoppedRunOrAnUnwrittenLogIsAtLeastUnknown)
{
    RunReport report;
    report.completed = false;
    report.cameras = {Mounted(10)};
    const CheckResult stopped = EvaluateCheck(report, {});
    EXPECT_EQ(CheckState::Unknown, stopped.state);
    EXPECT_EQ(0u, stopped.statusLine.find("FENROWTOOL UNKNOWN - 1 camera: 1 OK; the run was stopped |"))
        << stopped.statusLine;

    // A critical camera still outweighs it.
    report.cameras.push_back(InState(LogCode::NoCard, CardState::NoCard));
    EXPECT_EQ(CheckState::Critical, EvaluateCheck(report, {}).state);
    report.cameras.pop_back();

    report.completed = true;
    const CheckResult unwritten = EvaluateCheck(report, {}, "log file not written: x.log: Permission denied");
    EXPECT_EQ(CheckState::Unknown, unwritten.state);
    EXPECT_EQ(0u, unwritten.statusLine.find(
                      "FENROWTOOL UNKNOWN - 1 camera: 1 OK; log file not written: x.log: Permission denied |"))
        << unwritten.statusLine;
}

// A "|" would start the performance data and a newline would start a new output line, so both are
// written as \x escapes.
TEST(CheckVerdict, HostTextsCannotBreakTheOutputsLines)
{
    RunReport report;
    report.completed = true;
    report.cameras = {InState(LogCode::NoCard, CardState::NoCard)};
    report.cameras[0].host = "a|b\nc";
    const CheckResult result = EvaluateCheck(report, {});
    EXPECT_EQ(std::vector<std::string>{"CRITICAL - a\\x7Cb\\x0Ac:8080: no memory card inserted"}, result.details);
}

struct PercentCase
{
    const char* name;
    std::string text;
    bool ok;
    int hundredths;
};

void PrintTo(const PercentCase& c, std::ostream* os)
{
    *os << c.name;
}

class PercentTest : public ::testing::TestWithParam<PercentCase>
{
};

// Accepted texts are digits from above 0 up to 100 with at most two decimals and digits on both
// sides of any point; "80" gives 8000 hundredths. The -1 start value checks that a refused text
// leaves hundredths untouched.
TEST_P(PercentTest, ReadsAPercentage)
{
    const PercentCase& c = GetParam();
    int hundredths = -1;
    EXPECT_EQ(c.ok, ParsePercent(c.text, hundredths));
    EXPECT_EQ(c.ok ? c.hundredths : -1, hundredths);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, PercentTest, ::testing::Values(
    PercentCase{"Whole", "80", true, 8000},
    PercentCase{"OneDecimal", "92.5", true, 9250},
    PercentCase{"TwoDecimals", "0.01", true, 1},
    PercentCase{"Hundred", "100", true, 10000},
    PercentCase{"HundredWithZeros", "100.00", true, 10000},
    PercentCase{"Empty", "", false, 0},
    PercentCase{"Zero", "0", false, 0},
    PercentCase{"AboveHundred", "100.01", false, 0},
    PercentCase{"ThreeDecimals", "1.234", false, 0},
    PercentCase{"Negative", "-5", false, 0},
    PercentCase{"TrailingPoint", "5.", false, 0},
    PercentCase{"LeadingPoint", ".5", false, 0},
    PercentCase{"PercentSign", "80%", false, 0},
    PercentCase{"Word", "eighty", false, 0},
    PercentCase{"FourDigits", "1000", false, 0}),
    [](const ::testing::TestParamInfo<PercentCase>& info) { return std::string(info.param.name); });
// clang-format on

struct LabelCase
{
    const char* name;
    std::string label;
    std::string expected;
};

void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.name;
}

class PerfLabelTest : public ::testing::TestWithParam<LabelCase>
{
};

// Labels are quoted when they contain a blank, quotes inside are doubled, "=" becomes "_", and "|"
// and control bytes become \x escapes.
TEST_P(PerfLabelTest, IsWrittenAsTheGuidelinesSay)
{
    EXPECT_EQ(GetParam().expected, PerfLabel(GetParam().label));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Labels, PerfLabelTest, ::testing::Values(
    LabelCase{"Plain", "cam-1:80", "cam-1:80"},
    LabelCase{"Blank", "cam-1:80 used", "'cam-1:80 used'"},
    LabelCase{"Quote", "o'neil", "'o''neil'"},
    LabelCase{"EqualsSign", "a=b", "a_b"},
    LabelCase{"Pipe", "a|b", "a\\x7Cb"},
    LabelCase{"ControlByte", "a\tb", "a\\x09b"}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });
// clang-format on

struct ThresholdCase
{
    const char* name;
    long long sizeBytes;
    int hundredths;
    long long expected;
};

void PrintTo(const ThresholdCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThresholdTest : public ::testing::TestWithParam<ThresholdCase>
{
};

TEST_P(ThresholdTest, AlertsFromExactlyTheLimitOn)
{
    const ThresholdCase& c = GetParam();
    // T is the largest value with T * 10000 below size * hundredths. For 10000 bytes at 8000, the
    // product is 80,000,000: 7999 gives 79,990,000, which is below it, and 8000 reaches it, so T
    // is 7999. For 1024 bytes at 1 hundredth, T is 0.
    const long long t = ThresholdBytes(c.sizeBytes, c.hundredths);
    EXPECT_EQ(c.expected, t);
    // The range "T" alerts above T: T itself is below the limit, T + 1 is not.
    EXPECT_LT(t * 10000, c.sizeBytes * c.hundredths);
    EXPECT_GE((t + 1) * 10000, c.sizeBytes * c.hundredths);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, ThresholdTest, ::testing::Values(
    ThresholdCase{"WholeBytes", 10000, 8000, 7999},
    ThresholdCase{"RoundedUp", 7818182656, 8000, 6254546124},
    ThresholdCase{"Critical", 7818182656, 9500, 7427273523},
    ThresholdCase{"Hundred", 1024, 10000, 1023},
    ThresholdCase{"Smallest", 1024, 1, 0}),
    [](const ::testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
