// The monitoring side of the real tool, in-process against the camera
// simulator: the metrics file of info --prometheus, and check as a
// monitoring plugin (state, exit status, status line, performance data).

#include "cli/CheckCommand.h"
#include "tests/cli/CliFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace clitest {
namespace {

using fenrow::test::Sandbox;

// 7,634,944 KiB and 1,048,576 KiB, the simulator's card, in bytes.
constexpr char kSizeBytes[] = "7818182656";
constexpr char kUsedBytes[] = "1073741824";

// The names are sorted so the folder can be compared with a literal vector whatever order the
// directory gives. Only the top level is listed.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Helpers that work out the simulator's ports at call time, so expected text matches whatever
// ports the fleet got.
class CliMonitoring : public CliFixture
{
protected:
    std::string Labels(const std::string& camera) const
    {
        return "{host=\"127.0.0.1\",port=\"" + std::to_string(m_simulator->PortOf(camera)) + "\"}";
    }

    // Runs check in-process through RunCheck with string streams, not as a child. The status is
    // RunCheck's return value.
    CliResult Check(const std::vector<std::string>& args)
    {
        std::ostringstream out;
        std::ostringstream err;
        CliResult result;
        result.status = RunCheck(args, out, err, CliContext{});
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    // A check with the sandbox as the working folder, where a log file
    // would go by default.
    CliResult CheckInSandbox(const std::vector<std::string>& args)
    {
        // The working folder is process-wide, so it is saved first and put back after the call.
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(m_sandbox.Path());
        CliResult result = Check(args);
        std::filesystem::current_path(previous);
        return result;
    }

    std::string PerfLabel(const std::string& camera, const char* what) const
    {
        return "'127.0.0.1:" + std::to_string(m_simulator->PortOf(camera)) + ' ' + what + "'";
    }
};

// Runs info twice, once with --prometheus and once without. The exit status, codes and log length
// must match, so writing metrics changes nothing else. The file is seeded first to show that the
// run replaces it rather than appending.
TEST_F(CliMonitoring, InfoWritesTheCardsFiguresBesideAnUnchangedRun)
{
    StartFleet(GoodFleet());
    const std::string metricsPath = m_sandbox.File("fenrowtool.prom");
    Sandbox::WriteFile(metricsPath, "# an older run\n");

    const CliResult with = Run({"info", "--json", "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033",
                                "--prometheus", metricsPath});
    const std::string logWith = ReadLog();
    // A separate log file, so each run's log lines can be counted on their own.
    const CliResult without =
        Run({"info", "--json", "--cameras", m_camerasPath, "--log", m_sandbox.File("other.log"), "--lang", "1033"});
    // The run is the same with the file or without: exit status, entries
    // and log lines.
    EXPECT_EQ(without.status, with.status);
    EXPECT_EQ(CliExit::kOk, with.status) << with.err;
    EXPECT_EQ(CodesOf(without.out), CodesOf(with.out));
    EXPECT_EQ(SplitLines(Sandbox::ReadFile(m_sandbox.File("other.log"))).size(), SplitLines(logWith).size());

    const std::string text = Sandbox::ReadFile(metricsPath);
    const std::vector<std::string> expected = {
        "fenrowtool_camera_up" + Labels("mounted") + " 1",
        "fenrowtool_camera_entry_code" + Labels("mounted") + " 5",
        "fenrowtool_card_used_bytes" + Labels("mounted") + " " + kUsedBytes,
        "fenrowtool_card_size_bytes" + Labels("mounted") + " " + kSizeBytes,
        // "10110": Stream, Event and Timer cannot save.
        "fenrowtool_card_mode_can_save{host=\"127.0.0.1\",port=\"" + std::to_string(m_simulator->PortOf("mounted")) +
            "\",mode=\"upload\"} 1",
        "fenrowtool_card_mode_can_save{host=\"127.0.0.1\",port=\"" + std::to_string(m_simulator->PortOf("mounted")) +
            "\",mode=\"timer\"} 0",
        "fenrowtool_card_mounted" + Labels("not-mounted") + " 0",
        "fenrowtool_card_inserted" + Labels("not-mounted") + " 1",
        "fenrowtool_card_inserted" + Labels("no-card") + " 0",
        "fenrowtool_run_completed 1",
        "fenrowtool_run_cameras{outcome=\"mounted\"} 1",
    };
    // Lines are matched whole, so a value with extra digits or a missing label fails.
    const std::vector<std::string> lines = SplitLines(text);
    for (const std::string& line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "no " << line << " in\n" << text;
    // The card that is not mounted gave no figures: none are made up.
    EXPECT_EQ(text.find("fenrowtool_card_used_bytes" + Labels("not-mounted")), std::string::npos) << text;
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    // The seeded text is gone: the file was replaced, not appended to.
    EXPECT_EQ(text.find("older run"), std::string::npos);
    // The temporary file was renamed, not left behind.
    EXPECT_EQ((std::vector<std::string>{"cameras.csv", "fenrowtool.prom", "other.log", "run.log"}),
              FilesIn(m_sandbox.Path()));
#ifndef _WIN32
    // The 07777 mask drops the file-type bits, leaving only the permission bits to compare with
    // 0644.
    struct stat info = {};
    ASSERT_EQ(0, stat(metricsPath.c_str(), &info));
    EXPECT_EQ(0644u, info.st_mode & 07777u);
#endif
}

// A folder that does not exist is refused as a usage error before any camera is asked. The log is
// not created either.
TEST_F(CliMonitoring, AFolderThatCannotTakeTheMetricsRefusesTheRunBeforeAnyCamera)
{
    StartFleet(GoodFleet());
    const CliResult result = Run({"info", "--cameras", m_camerasPath, "--log", LogPath(), "--prometheus",
                                  m_sandbox.File("missing/fenrowtool.prom")});
    EXPECT_EQ(CliExit::kUsage, result.status);
    EXPECT_NE(result.err.find("--prometheus: cannot create a file next to"), std::string::npos) << result.err;
    EXPECT_TRUE(m_simulator->RequestsOf("mounted").empty());
    EXPECT_FALSE(Sandbox::Exists(LogPath()));
}

TEST_F(CliMonitoring, MetricsGoWithInfoOnly)
{
    StartFleet(GoodFleet());
    const CliResult result =
        Run({"mount", "--cameras", m_camerasPath, "--prometheus", m_sandbox.File("fenrowtool.prom")});
    EXPECT_EQ(CliExit::kUsage, result.status);
    EXPECT_NE(result.err.find("--prometheus goes with info only"), std::string::npos) << result.err;
    EXPECT_TRUE(m_simulator->RequestsOf("mounted").empty());
}

// A card of 1,000,000 KiB with usedKiB of it used. For example, 850000 gives 85.0% and 950000
// gives 95.0%, as the fleet table expects.
camsim::CameraConfig CardCamera(const std::string& name, int usedKiB)
{
    auto camera = Camera(name, camsim::Auth::Digest, camsim::CardState::kMounted);
    camera.capacityKiB = 1000000;
    camera.usedKiB = usedKiB;
    return camera;
}

// One fleet and what check must say about it: the exit status, the start of the status line and
// each detail line after it.
struct FleetCase
{
    const char* name;
    std::vector<camsim::CameraConfig> fleet;
    int status;
    std::string statusLineStart;
    std::vector<std::string> details;  // with PORT for the port of camera "b"
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const FleetCase& c, std::ostream* os)
{
    *os << c.name;
}

// A camera whose card is inserted but not mounted, behind Basic authentication.
camsim::CameraConfig Unmounted(const std::string& name)
{
    return Camera(name, camsim::Auth::Basic, camsim::CardState::kInserted);
}

// A card camera set to the simulator's Refuse fault, which check must report as unreachable.
camsim::CameraConfig Refusing(const std::string& name)
{
    auto camera = CardCamera(name, 1);
    camera.fault = camsim::Fault::Refuse;
    return camera;
}

// clang-format off
const FleetCase kFleetCases[] = {
    {"AllGood", {CardCamera("a", 100000), CardCamera("b", 200000)}, 0, "FENROWTOOL OK - 2 cameras: 2 OK | ", {}},
    {"NearlyFull", {CardCamera("a", 100000), CardCamera("b", 850000)}, 1,
     "FENROWTOOL WARNING - 2 cameras: 1 warning, 1 OK | ",
     {"WARNING - 127.0.0.1:PORT: card 85.0% used (warning at 80%)"}},
    {"Full", {CardCamera("a", 100000), CardCamera("b", 950000)}, 2,
     "FENROWTOOL CRITICAL - 2 cameras: 1 critical, 1 OK | ",
     {"CRITICAL - 127.0.0.1:PORT: card 95.0% used (critical at 95%)"}},
    {"Unmounted", {CardCamera("a", 100000), Unmounted("b")}, 2, "FENROWTOOL CRITICAL - 2 cameras: 1 critical, 1 OK | ",
     {"CRITICAL - 127.0.0.1:PORT: memory card not mounted"}},
    {"Unreachable", {CardCamera("a", 100000), Refusing("b")}, 2,
     "FENROWTOOL CRITICAL - 2 cameras: 1 critical, 1 OK | ", {"CRITICAL - 127.0.0.1:PORT: camera unreachable"}},
};
// clang-format on

class CheckFleetTest : public CliMonitoring, public ::testing::WithParamInterface<FleetCase>
{
};

// Check runs with two jobs in the sandbox. The test compares the exit status, the start of the
// status line and camera a's performance data, which is the same in every case.
TEST_P(CheckFleetTest, GivesTheStateExitStatusAndPerformanceData)
{
    const FleetCase& c = GetParam();
    StartFleet(c.fleet);
    const CliResult result = CheckInSandbox({"--cameras", m_camerasPath, "--jobs", "2"});
    EXPECT_EQ(c.status, result.status) << result.out;
    const std::vector<std::string> lines = SplitLines(result.out);
    ASSERT_FALSE(lines.empty());
    // A find result of 0 means the line starts with the expected text, so the tail with
    // performance data can differ.
    EXPECT_EQ(0u, lines[0].find(c.statusLineStart)) << lines[0];
    // Camera "a" always has a card a tenth full: 102,400,000 bytes of
    // 1,024,000,000, warning above 819,199,999, critical above 972,799,999.
    EXPECT_NE(lines[0].find(PerfLabel("a", "used") + "=102400000B;819199999;972799999;0;1024000000 " +
                            PerfLabel("a", "total") + "=1024000000B;;;0"),
              std::string::npos)
        << lines[0];
    // Each detail must hold PORT, which is replaced by camera b's actual port.
    std::vector<std::string> details;
    for (std::string line : c.details)
        details.push_back(line.replace(line.find("PORT"), 4, std::to_string(m_simulator->PortOf("b"))));
    // After the status line, the lines must equal the details exactly and in order. AllGood
    // expects no further line at all.
    EXPECT_EQ(details, std::vector<std::string>(lines.begin() + 1, lines.end()));
    EXPECT_EQ(result.out.find(kPassword), std::string::npos);
    EXPECT_EQ(result.err.find(kPassword), std::string::npos);
    // No log file unless asked for one.
    EXPECT_EQ(std::vector<std::string>{"cameras.csv"}, FilesIn(m_sandbox.Path()));
}

INSTANTIATE_TEST_SUITE_P(Fleets, CheckFleetTest, ::testing::ValuesIn(kFleetCases),
                         [](const ::testing::TestParamInfo<FleetCase>& info) { return std::string(info.param.name); });

// With recording modes "00010", requiring stream and manual passes with status 0. Upload and
// timer, given in both option spellings, are both taken; only timer fails, giving one critical
// line.
TEST_F(CliMonitoring, CheckRequiresTheNamedModes)
{
    auto camera = CardCamera("a", 1000);
    camera.recordingModes = "00010";
    StartFleet({camera});
    const std::string port = std::to_string(m_simulator->PortOf("a"));
    EXPECT_EQ(0, Check({"--cameras", m_camerasPath, "--require-save", "stream,manual"}).status);
    const CliResult result = Check({"--cameras", m_camerasPath, "--require-save", "upload", "--require-save=timer"});
    EXPECT_EQ(2, result.status) << result.out;
    const std::vector<std::string> lines = SplitLines(result.out);
    EXPECT_EQ((std::vector<std::string>{"CRITICAL - 127.0.0.1:" + port + ": cannot save in timer mode"}),
              std::vector<std::string>(lines.begin() + 1, lines.end()));
}

// With --log given, the log holds three lines, and the camera's Mounted line sits between the
// other two.
TEST_F(CliMonitoring, CheckWritesTheLogOnlyWhenAsked)
{
    StartFleet({CardCamera("a", 1000)});
    const CliResult result = Check({"--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033"});
    EXPECT_EQ(0, result.status) << result.out;
    const std::vector<std::string> log = SplitLines(ReadLog());
    ASSERT_EQ(3u, log.size()) << ReadLog();
    EXPECT_NE(log[1].find("Mounted.(005)"), std::string::npos) << log[1];
}

// A call check must refuse with UNKNOWN. Each args entry is either literal or one of the
// placeholders CAMERAS, BAD or MISSING.
struct RefusalCase
{
    const char* name;
    std::vector<std::string> args;  // CAMERAS stands for a camera file of one good camera
    std::string statusLineStart;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// clang-format off
const RefusalCase kRefusalCases[] = {
    {"RefusedCameraFile", {"--cameras", "BAD"},
     "FENROWTOOL UNKNOWN - camera file refused: "},
    {"MissingCameraFile", {"--cameras", "MISSING"},
     "FENROWTOOL UNKNOWN - camera file refused: "},
    {"NoCameras", {"--warning", "70"}, "FENROWTOOL UNKNOWN - --cameras FILE is required"},
    {"BadWarning", {"--cameras", "CAMERAS", "--warning", "80%"},
     "FENROWTOOL UNKNOWN - --warning needs a percentage above 0 and up to 100, not '80%'"},
    {"WarningAboveCritical", {"--cameras", "CAMERAS", "--warning", "96"},
     "FENROWTOOL UNKNOWN - --warning must not be above --critical"},
    {"UnknownMode", {"--cameras", "CAMERAS", "--require-save", "sometimes"},
     "FENROWTOOL UNKNOWN - unknown recording mode 'sometimes'"},
    {"OptionOfInfoOnly", {"--cameras", "CAMERAS", "--json"}, "FENROWTOOL UNKNOWN - option --json does not go with check"},
    {"StrayArgument", {"--cameras", "CAMERAS", "mount"}, "FENROWTOOL UNKNOWN - unexpected argument 'mount'"},
};
// clang-format on

class CheckRefusalTest : public CliMonitoring, public ::testing::WithParamInterface<RefusalCase>
{
};

// Every refusal must give status 3 and the expected start of the status line before camera a is
// ever asked.
TEST_P(CheckRefusalTest, IsUnknownBeforeAnyCamera)
{
    StartFleet({CardCamera("a", 1000)});
    const std::string badPath = m_sandbox.File("bad.csv");
    // A camera file the tool refuses, used for the BAD placeholder.
    Sandbox::WriteFile(badPath, "Fenrowtool\n127.0.0.1,root,password-far-too-long,80\n");
    std::vector<std::string> args = GetParam().args;
    // Placeholders are replaced in place. Every other argument passes through unchanged.
    for (std::string& arg : args) {
        if (arg == "CAMERAS")
            arg = m_camerasPath;
        else if (arg == "BAD")
            arg = badPath;
        else if (arg == "MISSING")
            arg = m_sandbox.File("missing.csv");
    }
    // Run in the sandbox, so a log written by default would show up there.
    const CliResult result = CheckInSandbox(args);
    EXPECT_EQ(3, result.status) << result.out;
    EXPECT_EQ(0u, result.out.find(GetParam().statusLineStart)) << result.out;
    EXPECT_TRUE(m_simulator->RequestsOf("a").empty());
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Calls, CheckRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace clitest
