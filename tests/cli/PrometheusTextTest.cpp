// The metrics text for node_exporter's textfile collector, from hand-made
// run reports: label escaping, sample values, and which samples a camera's
// outcome gives (a figure the camera did not report has no sample).
#include "cli/PrometheusText.h"

#include "core/camera/CardCodes.h"
#include "core/log/LogCodes.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One case of label-value escaping: the name is what gtest shows for the case, the input is the
// raw label value and the expected text is what EscapeLabelValue must return.
struct TextCase
{
    const char* name;
    std::string input;
    std::string expected;
};

// gtest calls this overload to print a parameter in failure output, so a failing case is shown by
// its name rather than as the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

// Becomes the suffix of each test's name; gtest accepts only unique names made of letters, digits
// and underscores, so every name in the list must keep to that.
std::string CaseName(const ::testing::TestParamInfo<TextCase>& info)
{
    return info.param.name;
}

class LabelValueTest : public ::testing::TestWithParam<TextCase>
{
};

// The cases pin down that only the backslash, the double quote and the line feed are escaped, and
// that a byte which is not UTF-8, such as 0xE9, comes out as its two-byte UTF-8 form 0xC3 0xA9.
TEST_P(LabelValueTest, IsEscapedAsTheFormatSays)
{
    EXPECT_EQ(GetParam().expected, EscapeLabelValue(GetParam().input));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, LabelValueTest, ::testing::Values(
    TextCase{"Plain", "cam-lobby.example.net", "cam-lobby.example.net"},
    TextCase{"Empty", "", ""},
    TextCase{"Backslash", "C:\\cams", "C:\\\\cams"},
    TextCase{"DoubleQuote", "say \"hi\"", "say \\\"hi\\\""},
    TextCase{"LineFeed", "a\nb", "a\\nb"},
    TextCase{"AllThreeTogether", "\\\"\n", "\\\\\\\"\\n"},
    // Only the three are escaped; a tab or a carriage return stays as it is.
    TextCase{"TabAndCarriageReturn", "a\tb\rc", "a\tb\rc"},
    TextCase{"Utf8", "Kamera K\xC3\xBC" "che", "Kamera K\xC3\xBC" "che"},
    // A byte that is no UTF-8 reads as Latin-1, as the camera list shows it.
    TextCase{"Latin1Byte", "caf\xE9", "caf\xC3\xA9"},
    TextCase{"CommaAndBraces", "a,b}{=", "a,b}{="}),
    CaseName);
// clang-format on

struct ValueCase
{
    // Name of the case, shown by PrintTo and used as the test-name suffix.
    const char* name;
    // The double given to FormatSampleValue, including NaN and both infinities.
    double value;
    // The exact text expected for the sample.
    std::string expected;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class SampleValueTest : public ::testing::TestWithParam<ValueCase>
{
};

// Integral doubles must print without a decimal point or exponent, so 2147483647 * 1024 gives
// "2199023254528". 0.1 must give "0.1", not a longer decimal expansion. NaN and the two infinities
// must use the spellings "NaN", "+Inf" and "-Inf".
TEST_P(SampleValueTest, IsTheShortestTextOfTheDouble)
{
    EXPECT_EQ(GetParam().expected, FormatSampleValue(GetParam().value));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, SampleValueTest, ::testing::Values(
    ValueCase{"Zero", 0.0, "0"},
    ValueCase{"One", 1.0, "1"},
    ValueCase{"GibiByte", 1073741824.0, "1073741824"},
    ValueCase{"LargeCard", 2147483647.0 * 1024, "2199023254528"},
    ValueCase{"Quarter", 0.25, "0.25"},
    ValueCase{"Tenth", 0.1, "0.1"},
    ValueCase{"UnixTime", 1797278399.25, "1797278399.25"},
    ValueCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "NaN"},
    ValueCase{"PlusInfinity", std::numeric_limits<double>::infinity(), "+Inf"},
    ValueCase{"MinusInfinity", -std::numeric_limits<double>::infinity(), "-Inf"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });
// clang-format on

CameraReport Answered(LogCode code, CameraOutcome::Kind kind)
{
    // Base for the other builders: a camera that was logged with the given code and outcome kind
    // and whose settings query was answered. Host cam-1 and port 8080 are what kLabels expects.
    CameraReport camera;
    camera.host = "cam-1";
    camera.port = 8080;
    camera.file = "north.csv";
    camera.logged = true;
    camera.code = code;
    camera.outcome.kind = kind;
    camera.outcome.settingsAnswered = true;
    return camera;
}

// Capacity and used space are in KiB, and the samples multiply them by 1024: 7634944 KiB gives
// 7818182656 bytes. As the expectations read, the ten-thousands digit of modes stands for stream
// and the ones digit for manual, and a 0 digit gives can_save 1. So 10110 gives stream 0, upload
// 1, event 0, timer 0 and manual 1.
CameraReport MountedCard(int capacityKiB, int usedKiB, int modes)
{
    CameraReport camera = Answered(LogCode::Mounted, CameraOutcome::Kind::CardInfo);
    camera.outcome.state = CardState::Mounted;
    camera.outcome.capacity = capacityKiB;
    camera.outcome.used = usedKiB;
    camera.outcome.modes = modes;
    return camera;
}

// Card information with a state only: capacity, used and modes stay at CameraOutcome's defaults,
// so no figure samples are expected.
CameraReport CardInState(LogCode code, CardState state)
{
    CameraReport camera = Answered(code, CameraOutcome::Kind::CardInfo);
    camera.outcome.state = state;
    return camera;
}

// The error kind with outcome.error equal to the entry code. settingsAnswered decides whether
// camera_up is 1: with true, the same 301 is counted as card_request_failed instead of
// unreachable.
CameraReport Failed(LogCode code, bool settingsAnswered)
{
    CameraReport camera = Answered(code, CameraOutcome::Kind::Error);
    camera.outcome.error = code;
    camera.outcome.settingsAnswered = settingsAnswered;
    return camera;
}

// Given up by a second stop while its settings query was under way.
CameraReport GivenUp()
{
    // A 301 with givenUp set: the expectations give it no per-camera sample at all and count it
    // under given_up.
    CameraReport camera = Failed(LogCode::ConnectFailed, false);
    camera.outcome.givenUp = true;
    return camera;
}

// A camera listed in a file but never logged: it has no code and a default outcome, yields no
// per-camera sample, and is counted as not_reached.
CameraReport NotReached()
{
    CameraReport camera;
    camera.host = "cam-1";
    camera.port = 8080;
    camera.file = "north.csv";
    return camera;
}

// The label set of every camera built here when severalFiles is false: host first, then port, and
// no file label.
constexpr char kLabels[] = "{host=\"cam-1\",port=\"8080\"}";

// Builds a whole sample line, for example Line("fenrowtool_card_mounted", "1") gives
// fenrowtool_card_mounted{host="cam-1",port="8080"} 1 and a newline. The newline keeps a search
// for value 1 from also matching 10 or 1073741824.
std::string Line(const std::string& metric, const std::string& value)
{
    return metric + kLabels + ' ' + value + '\n';
}

// The mode label follows host and port, and the value is the integer as text.
std::string ModeLine(const char* mode, int value)
{
    return std::string("fenrowtool_card_mode_can_save{host=\"cam-1\",port=\"8080\",mode=\"") + mode + "\"} " +
           std::to_string(value) + '\n';
}

// One camera outcome: the lines its text must hold, the metric families that must have no sample,
// and the outcome label it must be counted under.
struct OutcomeCase
{
    const char* name;
    CameraReport camera;
    std::vector<std::string> present;  // whole lines the text holds
    std::vector<std::string> absent;   // metric names with no sample for the camera
    const char* outcome;               // the outcome it is counted under
};

void PrintTo(const OutcomeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraSamplesTest : public ::testing::TestWithParam<OutcomeCase>
{
};

// Formats a run with this one camera. Absent families are searched as the name followed by "{",
// which matches a sample but not the HELP or TYPE text, so the TYPE line is checked separately.
TEST_P(CameraSamplesTest, HoldsWhatTheCameraReportedAndNothingElse)
{
    const OutcomeCase& c = GetParam();
    RunReport report;
    report.completed = true;
    report.cameras = {c.camera};
    const std::string text = FormatPrometheusText(report);
    for (const std::string& line : c.present)
        EXPECT_NE(text.find(line), std::string::npos) << "no line " << line << "in\n" << text;
    for (const std::string& metric : c.absent) {
        EXPECT_EQ(text.find(metric + "{"), std::string::npos) << metric << " in\n" << text;
        // A family without samples has no HELP or TYPE either.
        EXPECT_EQ(text.find("# TYPE " + metric + " "), std::string::npos) << text;
    }
    // Each case counts its single camera under exactly the expected outcome label, with the value
    // 1.
    EXPECT_NE(text.find(std::string("fenrowtool_run_cameras{outcome=\"") + c.outcome + "\"} 1\n"), std::string::npos)
        << text;
}

// Every card family: used for failures, where the camera gave no card information at all.
const std::vector<std::string> kCardMetrics = {"fenrowtool_card_inserted", "fenrowtool_card_mounted",
                                               "fenrowtool_card_used_bytes", "fenrowtool_card_size_bytes",
                                               "fenrowtool_card_mode_can_save"};
// The families that need a mounted card's figures: with card information but no mount, inserted
// and mounted still get samples and these do not.
const std::vector<std::string> kFigureMetrics = {"fenrowtool_card_used_bytes", "fenrowtool_card_size_bytes",
                                                 "fenrowtool_card_mode_can_save"};

// clang-format off
const OutcomeCase kOutcomeCases[] = {
    {"MountedWithFigures", MountedCard(7634944, 1048576, 10110),
     {Line("fenrowtool_camera_up", "1"), Line("fenrowtool_camera_entry_code", "5"),
      Line("fenrowtool_card_inserted", "1"), Line("fenrowtool_card_mounted", "1"),
      Line("fenrowtool_card_used_bytes", "1073741824"), Line("fenrowtool_card_size_bytes", "7818182656"),
      ModeLine("stream", 0), ModeLine("upload", 1), ModeLine("event", 0), ModeLine("timer", 0), ModeLine("manual", 1)},
     {}, "mounted"},
    // The log shows "-" for a zero on either side: no figure, so no sample.
    {"MountedWithoutUsedFigure", MountedCard(7634944, 0, 0),
     {Line("fenrowtool_card_mounted", "1"), ModeLine("stream", 1)},
     {"fenrowtool_card_used_bytes", "fenrowtool_card_size_bytes"}, "mounted"},
    {"MountedWithoutSizeFigure", MountedCard(0, 1048576, 0),
     {Line("fenrowtool_card_mounted", "1")}, {"fenrowtool_card_used_bytes", "fenrowtool_card_size_bytes"}, "mounted"},
    // The ten-thousands place is not reduced to one digit.
    {"ModesAboveFiveDigits", MountedCard(7634944, 1048576, 100000),
     {ModeLine("stream", 0), ModeLine("upload", 1), ModeLine("manual", 1)}, {}, "mounted"},
    {"NotMounted", CardInState(LogCode::NotMounted, CardState::NotMounted),
     {Line("fenrowtool_camera_up", "1"), Line("fenrowtool_card_inserted", "1"), Line("fenrowtool_card_mounted", "0")},
     kFigureMetrics, "not_mounted"},
    {"NoCard", CardInState(LogCode::NoCard, CardState::NoCard),
     {Line("fenrowtool_card_inserted", "0"), Line("fenrowtool_card_mounted", "0"),
      Line("fenrowtool_camera_entry_code", "7")},
     kFigureMetrics, "no_card"},
    // An unknown card state is logged as "no card", and read so here.
    {"UnknownCardState", CardInState(LogCode::NoCard, CardState{9}),
     {Line("fenrowtool_card_inserted", "0")}, kFigureMetrics, "no_card"},
    {"Unreachable", Failed(LogCode::ConnectFailed, false),
     {Line("fenrowtool_camera_up", "0"), Line("fenrowtool_camera_entry_code", "301")}, kCardMetrics, "unreachable"},
    {"AccountRefused", Failed(LogCode::AuthFailed, false),
     {Line("fenrowtool_camera_up", "0"), Line("fenrowtool_camera_entry_code", "302")}, kCardMetrics, "auth_failed"},
    {"NotSupported", Failed(LogCode::NotSupported, true),
     {Line("fenrowtool_camera_up", "1"), Line("fenrowtool_camera_entry_code", "201")}, kCardMetrics,
     "not_supported"},
    // 301 after a good settings query: the camera is up, its card request failed.
    {"CardRequestFailed", Failed(LogCode::ConnectFailed, true),
     {Line("fenrowtool_camera_up", "1"), Line("fenrowtool_camera_entry_code", "301")}, kCardMetrics,
     "card_request_failed"},
    {"NotReached", NotReached(), {},
     {"fenrowtool_camera_up", "fenrowtool_camera_entry_code", "fenrowtool_card_inserted", "fenrowtool_card_mounted",
      "fenrowtool_card_used_bytes", "fenrowtool_card_size_bytes", "fenrowtool_card_mode_can_save"},
     "not_reached"},
    // Its 301 is the stop's, not the camera's: nothing says it is down.
    {"GivenUp", GivenUp(), {},
     {"fenrowtool_camera_up", "fenrowtool_camera_entry_code", "fenrowtool_card_inserted", "fenrowtool_card_mounted",
      "fenrowtool_card_used_bytes", "fenrowtool_card_size_bytes", "fenrowtool_card_mode_can_save"},
     "given_up"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Outcomes, CameraSamplesTest, ::testing::ValuesIn(kOutcomeCases),
                         [](const ::testing::TestParamInfo<OutcomeCase>& info) {
                             // The case name becomes the test-name suffix, under the same rules as
                             // CaseName.
                             return std::string(info.param.name);
                         });

// Pins the exact order of the output. The per-camera families come first, each with HELP and TYPE
// before its samples. The run families follow, and run_cameras lists all nine outcomes in a fixed
// order, zeros included. The not-reached camera adds nothing but its not_reached count.
TEST(PrometheusText, IsTheWholeExpositionOfARun)
{
    RunReport report;
    report.startSeconds = 1797278399.5;
    report.durationSeconds = 3.25;
    report.completed = false;
    // Every mode digit is 1, so every mode gets 0. 2048 KiB gives 2097152 bytes and 1024 KiB gives
    // 1048576 bytes.
    CameraReport mounted = MountedCard(2048, 1024, 11111);
    // Quotes in the host show that label escaping applies to real samples.
    mounted.host = "cam \"a\"";
    report.cameras = {mounted, NotReached()};
    const std::string expected =
        "# HELP fenrowtool_camera_up 1 when the camera answered the settings query with its settings, else 0.\n"
        "# TYPE fenrowtool_camera_up gauge\n"
        "fenrowtool_camera_up{host=\"cam \\\"a\\\"\",port=\"8080\"} 1\n"
        "# HELP fenrowtool_camera_entry_code Code of the camera's log entry: 5 mounted, 6 not mounted, 7 no card, "
        "201 not supported, 301 connection or card request failed, 302 authentication failed.\n"
        "# TYPE fenrowtool_camera_entry_code gauge\n"
        "fenrowtool_camera_entry_code{host=\"cam \\\"a\\\"\",port=\"8080\"} 5\n"
        "# HELP fenrowtool_card_inserted 1 when a memory card is inserted, else 0; absent when the camera gave no "
        "card information.\n"
        "# TYPE fenrowtool_card_inserted gauge\n"
        "fenrowtool_card_inserted{host=\"cam \\\"a\\\"\",port=\"8080\"} 1\n"
        "# HELP fenrowtool_card_mounted 1 when the memory card is mounted, else 0; absent when the camera gave no "
        "card information.\n"
        "# TYPE fenrowtool_card_mounted gauge\n"
        "fenrowtool_card_mounted{host=\"cam \\\"a\\\"\",port=\"8080\"} 1\n"
        "# HELP fenrowtool_card_used_bytes Used space of the mounted card in bytes: the camera's KiB times 1024 (the "
        "log's MB are those KiB divided by 1024, remainder dropped); absent when the camera gave no figure.\n"
        "# TYPE fenrowtool_card_used_bytes gauge\n"
        "fenrowtool_card_used_bytes{host=\"cam \\\"a\\\"\",port=\"8080\"} 1048576\n"
        "# HELP fenrowtool_card_size_bytes Total capacity of the mounted card in bytes: the camera's KiB times 1024 "
        "(the log's MB are those KiB divided by 1024, remainder dropped); absent when the camera gave no figure.\n"
        "# TYPE fenrowtool_card_size_bytes gauge\n"
        "fenrowtool_card_size_bytes{host=\"cam \\\"a\\\"\",port=\"8080\"} 2097152\n"
        "# HELP fenrowtool_card_mode_can_save 1 when the recording mode can save to the mounted card, else 0.\n"
        "# TYPE fenrowtool_card_mode_can_save gauge\n"
        "fenrowtool_card_mode_can_save{host=\"cam \\\"a\\\"\",port=\"8080\",mode=\"stream\"} 0\n"
        "fenrowtool_card_mode_can_save{host=\"cam \\\"a\\\"\",port=\"8080\",mode=\"upload\"} 0\n"
        "fenrowtool_card_mode_can_save{host=\"cam \\\"a\\\"\",port=\"8080\",mode=\"event\"} 0\n"
        "fenrowtool_card_mode_can_save{host=\"cam \\\"a\\\"\",port=\"8080\",mode=\"timer\"} 0\n"
        "fenrowtool_card_mode_can_save{host=\"cam \\\"a\\\"\",port=\"8080\",mode=\"manual\"} 0\n"
        "# HELP fenrowtool_run_start_time_seconds Start of the last information run, in seconds since 1970-01-01 "
        "UTC.\n"
        "# TYPE fenrowtool_run_start_time_seconds gauge\n"
        "fenrowtool_run_start_time_seconds 1797278399.5\n"
        "# HELP fenrowtool_run_duration_seconds Duration of the last information run in seconds.\n"
        "# TYPE fenrowtool_run_duration_seconds gauge\n"
        "fenrowtool_run_duration_seconds 3.25\n"
        "# HELP fenrowtool_run_completed 1 when the last information run went through every camera, 0 when it was "
        "stopped.\n"
        "# TYPE fenrowtool_run_completed gauge\n"
        "fenrowtool_run_completed 0\n"
        "# HELP fenrowtool_run_cameras Cameras of the last information run by outcome.\n"
        "# TYPE fenrowtool_run_cameras gauge\n"
        "fenrowtool_run_cameras{outcome=\"mounted\"} 1\n"
        "fenrowtool_run_cameras{outcome=\"not_mounted\"} 0\n"
        "fenrowtool_run_cameras{outcome=\"no_card\"} 0\n"
        "fenrowtool_run_cameras{outcome=\"not_supported\"} 0\n"
        "fenrowtool_run_cameras{outcome=\"unreachable\"} 0\n"
        "fenrowtool_run_cameras{outcome=\"auth_failed\"} 0\n"
        "fenrowtool_run_cameras{outcome=\"card_request_failed\"} 0\n"
        "fenrowtool_run_cameras{outcome=\"given_up\"} 0\n"
        "fenrowtool_run_cameras{outcome=\"not_reached\"} 1\n";
    // Start time 1797278399.5 and duration 3.25 print as their shortest text, and completed false
    // prints as 0.
    EXPECT_EQ(expected, FormatPrometheusText(report));
}

// The two cameras differ only in file, so with severalFiles set the file label, placed after port
// and escaped like any label value, is all that tells their series apart.
TEST(PrometheusText, LabelsTheFileOnlyWhenTheCamerasCameFromSeveral)
{
    RunReport report;
    CameraReport north = Failed(LogCode::ConnectFailed, false);
    CameraReport south = north;
    south.file = "south \"b\".csv";
    report.cameras = {north, south};

    // Set by the caller, not worked out from the cameras' file names.
    report.severalFiles = true;
    const std::string several = FormatPrometheusText(report);
    EXPECT_NE(several.find("fenrowtool_camera_up{host=\"cam-1\",port=\"8080\",file=\"north.csv\"} 0\n"),
              std::string::npos)
        << several;
    EXPECT_NE(several.find("fenrowtool_camera_up{host=\"cam-1\",port=\"8080\",file=\"south \\\"b\\\".csv\"} 0\n"),
              std::string::npos)
        << several;

    // One camera and severalFiles false: no file label may appear anywhere in the text.
    report.cameras = {north};
    report.severalFiles = false;
    const std::string one = FormatPrometheusText(report);
    EXPECT_EQ(one.find("file="), std::string::npos) << one;
}

// Both reports share host, port and file. The expectations show that the first report's samples
// are kept and the later one gives none.
TEST(PrometheusText, GivesACameraListedTwiceOneSeriesOnly)
{
    // The same series twice would make the collector refuse the whole file.
    RunReport report;
    CameraReport first = MountedCard(7634944, 1048576, 0);
    CameraReport second = Failed(LogCode::ConnectFailed, false);
    report.cameras = {first, second};
    const std::string text = FormatPrometheusText(report);
    EXPECT_NE(text.find(Line("fenrowtool_camera_up", "1")), std::string::npos) << text;
    // Checks that the second camera's camera_up 0 is absent, as well as the first one's 1 being
    // present.
    EXPECT_EQ(text.find(Line("fenrowtool_camera_up", "0")), std::string::npos) << text;
    // Both still count among the run's cameras.
    EXPECT_NE(text.find("fenrowtool_run_cameras{outcome=\"unreachable\"} 1\n"), std::string::npos) << text;
}

}  // namespace
