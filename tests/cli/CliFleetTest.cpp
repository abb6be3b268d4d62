// Fleet-scale runs of the command-line tool, in-process against the camera
// simulator: several camera files in one run, several cameras at once, the
// file of the cameras that failed, and the progress line.

#include "tests/cli/CliFixture.h"
#include "tests/cli/MiniJson.h"

#include "core/list/CameraFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace clitest {
namespace {

// A camera file's line for a started simulator camera, as an administrator
// might write it: the port last, the account sometimes left empty.
std::string Line(const camsim::CameraConfig& camera, const std::string& password)
{
    return camera.address + "," + camera.account + "," + password + "," + std::to_string(camera.port);
}

class CliFleet : public CliFixture
{
protected:
    // Twelve cameras on their own addresses; every third one has a fault
    // that gives an error entry (refused, wrong password, unsupported).
    void StartMixedFleet()
    {
        std::vector<camsim::CameraConfig> fleet;
        for (int i = 0; i < 12; ++i) {
            auto camera = Camera("cam" + std::to_string(i), camsim::Auth::Digest, 2);
            camera.address = "127.0.3." + std::to_string(10 + i);
            camera.delayMs = (i * 13) % 30;
            fleet.push_back(camera);
        }
        fleet[2].fault = camsim::Fault::Refuse;
        fleet[5].model = "OCL-X999";
        fleet[8].fault = camsim::Fault::Refuse;
        fleet[11].model = "OCL-X999";
        StartFleet(fleet);
        m_cameras = m_simulator->Cameras();
    }

    // The fleet split over two files with comment lines, CR LF line ends in
    // the second, and a wrong password on camera 4.
    void WriteTwoFiles()
    {
        m_firstPath = m_sandbox.File("north.csv");
        m_secondPath = m_sandbox.File("south.csv");
        std::string first = "# north gate\nFenrowtool\n";
        for (int i = 0; i < 6; ++i) {
            if (i == 3)
                first += "# the pole by the fence\n";
            m_lines.push_back(Line(m_cameras[i], i == 4 ? kWrongPassword : kPassword));
            first += m_lines.back() + "\n";
        }
        std::string second = "Fenrowtool\r\n";
        for (int i = 6; i < 12; ++i) {
            m_lines.push_back(Line(m_cameras[i], kPassword));
            second += m_lines.back() + "\r\n";
        }
        fenrow::test::Sandbox::WriteFile(m_firstPath, first);
        fenrow::test::Sandbox::WriteFile(m_secondPath, second);
    }

    std::vector<std::string> TwoFileArgs(const std::string& jobs)
    {
        return {"info", "--cameras", m_firstPath, "--cameras", m_secondPath, "--jobs",
                jobs,   "--log",     LogPath(),   "--lang",    "1033"};
    }

    std::vector<camsim::CameraConfig> m_cameras;
    std::vector<std::string> m_lines;  // every camera line, in run order
    std::string m_firstPath;
    std::string m_secondPath;
};

// The log file without its times: what a run of one camera at a time writes
// must be what a run of several writes.
std::string LogWithoutTimes(const std::string& log)
{
    std::string text;
    for (const std::string& line : SplitLines(log))
        text += line.substr(line.find('\t')) + "\n";
    return text;
}

TEST_F(CliFleet, SeveralFilesRunInTheOrderGivenWithTheSameLogAsOneAtATime)
{
    StartMixedFleet();
    WriteTwoFiles();

    const CliResult inTurn = Run(TwoFileArgs("1"));
    EXPECT_EQ(inTurn.status, CliExit::kCameraError) << inTurn.err;
    const std::string inTurnLog = ReadLog();
    ASSERT_TRUE(std::remove(LogPath().c_str()) == 0);
    const CliResult parallel = Run(TwoFileArgs("8"));
    EXPECT_EQ(parallel.status, CliExit::kCameraError) << parallel.err;

    const auto lines = SplitLines(inTurnLog);
    ASSERT_EQ(lines.size(), 14u) << inTurnLog;
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(lines[static_cast<std::size_t>(i) + 1].find("\t127.0.3." + std::to_string(10 + i) + "\t"),
                  std::string::npos)
            << lines[static_cast<std::size_t>(i) + 1];
    EXPECT_EQ(LogWithoutTimes(inTurnLog), LogWithoutTimes(ReadLog()));
    // The table differs only in its times as well.
    EXPECT_EQ(SplitLines(inTurn.out).size(), SplitLines(parallel.out).size());
}

TEST_F(CliFleet, JsonLinesCarryTheFileRowAndLineOfEachCamera)
{
    StartMixedFleet();
    WriteTwoFiles();
    auto args = TwoFileArgs("5");
    args.push_back("--json");
    const CliResult result = Run(args);
    EXPECT_EQ(result.status, CliExit::kCameraError) << result.err;

    std::vector<minijson::Value> objects;
    for (const std::string& line : SplitLines(result.out)) {
        auto parsed = minijson::Parse(line);
        ASSERT_TRUE(parsed.has_value()) << line;
        objects.push_back(std::move(*parsed));
    }
    ASSERT_EQ(objects.size(), 14u) << result.out;
    EXPECT_EQ(objects.front().members.count("file"), 0u);
    EXPECT_EQ(objects.back().members.count("file"), 0u);

    struct Where
    {
        std::string file;
        long long row;
        long long line;
    };
    // north.csv: a comment and the marker, then rows 1-3 on lines 3-5, a
    // comment on line 6, rows 4-6 on lines 7-9. south.csv: marker, rows 1-6.
    std::vector<Where> expected;
    for (long long row = 1; row <= 6; ++row)
        expected.push_back({m_firstPath, row, row <= 3 ? row + 2 : row + 3});
    for (long long row = 1; row <= 6; ++row)
        expected.push_back({m_secondPath, row, row + 1});
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const auto& members = objects[k + 1].members;
        EXPECT_EQ(members.at("host").text, m_cameras[k].address) << k;
        EXPECT_EQ(members.at("file").text, expected[k].file) << k;
        EXPECT_EQ(members.at("row").number, expected[k].row) << k;
        EXPECT_EQ(members.at("line").number, expected[k].line) << k;
    }
    // The fields that were there before keep their place and meaning.
    EXPECT_EQ(objects[1].members.at("code").number, 5);
    EXPECT_EQ(objects[1].members.at("kind").text, "information");
    EXPECT_EQ(objects[3].members.at("code").number, 301);
    EXPECT_EQ(objects[3].members.at("kind").text, "error");
}

TEST_F(CliFleet, ARefusedSecondFileRefusesTheRunBeforeAnyCameraIsContacted)
{
    StartMixedFleet();
    WriteTwoFiles();
    fenrow::test::Sandbox::WriteFile(m_secondPath, "Fenrowtool\n" + m_lines[6] + "\n127.0.0.1,root,pw,1000\n");

    const CliResult result = Run(TwoFileArgs("8"));
    EXPECT_EQ(result.status, CliExit::kUsage);
    EXPECT_EQ(result.err, m_secondPath + ": Please specify the HTTP port number. (80, 1024-65535) (104) [line 3]\n");
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(m_simulator->Requests().empty());
    EXPECT_FALSE(fenrow::test::Sandbox::Exists(LogPath()));
}

TEST_F(CliFleet, EachFileMayHoldSixtyFourCameras)
{
    StartFleet(GoodFleet());
    const auto cameras = m_simulator->Cameras();
    std::vector<std::string> args{"info", "--jobs", "16", "--log", LogPath(), "--lang", "1033"};
    for (int file = 0; file < 3; ++file) {
        std::string text = "Fenrowtool\n";
        for (int i = 0; i < kMaxCameras; ++i)
            text += Line(cameras[static_cast<std::size_t>(i % 3)], kPassword) + "\n";
        const std::string path = m_sandbox.File("part" + std::to_string(file) + ".csv");
        fenrow::test::Sandbox::WriteFile(path, text);
        args.push_back("--cameras");
        args.push_back(path);
    }

    const CliResult result = Run(args);
    EXPECT_EQ(result.status, CliExit::kOk) << result.err;
    const auto lines = SplitLines(ReadLog());
    ASSERT_EQ(lines.size(), 3u * kMaxCameras + 2);
    EXPECT_NE(lines.back().find("(002)"), std::string::npos);
}

// The 64-camera limit is the desktop list's: the tool runs a file of any
// length, one entry per camera.
TEST_F(CliFleet, OneFileOfMoreThanSixtyFourCamerasIsRunWhole)
{
    StartFleet(GoodFleet());
    const auto cameras = m_simulator->Cameras();
    std::string text = "Fenrowtool\n";
    for (int i = 0; i < 3 * kMaxCameras + 1; ++i)
        text += Line(cameras[static_cast<std::size_t>(i % 3)], kPassword) + "\n";
    const std::string path = m_sandbox.File("many.csv");
    fenrow::test::Sandbox::WriteFile(path, text);

    const CliResult result = Run({"info", "--cameras", path, "--log", LogPath(), "--lang", "1033"});
    EXPECT_EQ(result.status, CliExit::kOk) << result.err;
    const auto lines = SplitLines(ReadLog());
    ASSERT_EQ(lines.size(), 3u * kMaxCameras + 3);
    EXPECT_NE(lines.back().find("(002)"), std::string::npos) << lines.back();
}

TEST_F(CliFleet, FailedCamerasFileHoldsExactlyTheFailedRowsAndRetriesThem)
{
    StartMixedFleet();
    WriteTwoFiles();
    const std::string failedPath = m_sandbox.File("retry.csv");
    auto args = TwoFileArgs("6");
    args.insert(args.end(), {"--failed-cameras", failedPath});

    const CliResult result = Run(args);
    EXPECT_EQ(result.status, CliExit::kCameraError) << result.err;

    // Cameras 3, 5, 6, 9 and 12 (refused, wrong password, unsupported), as
    // written, passwords included.
    const std::string expected = "Fenrowtool\n" + m_lines[2] + "\n" + m_lines[4] + "\n" + m_lines[5] + "\n" +
                                 m_lines[8] + "\n" + m_lines[11] + "\n";
    EXPECT_EQ(fenrow::test::Sandbox::ReadFile(failedPath), expected);
#ifndef _WIN32
    // Windows has no mode bits; the file takes its folder's access rules.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(failedPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif

    const auto imported = ImportCameraFile(fenrow::test::Sandbox::ReadFile(failedPath), kMaxCameras);
    ASSERT_EQ(static_cast<int>(imported.code), 0);
    ASSERT_EQ(imported.rows.size(), 5u);
    EXPECT_EQ(imported.rows[1].password, kWrongPassword);

    // The retry works on those cameras only and finds them failing again.
    // The list it reads and the list it writes are different files.
    m_simulator->ClearRequests();
    const std::string retriedPath = m_sandbox.File("retry-2.csv");
    const CliResult retry =
        Run({"info", "--cameras", failedPath, "--failed-cameras", retriedPath, "--log", LogPath(), "--lang", "1033"});
    EXPECT_EQ(retry.status, CliExit::kCameraError) << retry.err;
    for (const auto& request : m_simulator->Requests())
        EXPECT_TRUE(request.camera == "cam4" || request.camera == "cam5" || request.camera == "cam11")
            << request.camera;
    EXPECT_FALSE(m_simulator->RequestsOf("cam4").empty());
    EXPECT_EQ(fenrow::test::Sandbox::ReadFile(retriedPath), expected);
    // No temporary file is left behind in the folder.
    for (const auto& item : std::filesystem::directory_iterator(m_sandbox.Path()))
        EXPECT_EQ(item.path().filename().string().rfind(".fenrow-", 0), std::string::npos) << item.path();
}

// Two full files of failing cameras (a wrong password for the two cameras
// that ask for one) give a failed-cameras file of twice the desktop list's 64, which the tool reads back whole: the
// retry covers them all.
TEST_F(CliFleet, AFailedCamerasFileOfMoreThanSixtyFourCamerasIsRetriedWhole)
{
    StartFleet(GoodFleet());
    const auto cameras = m_simulator->Cameras();
    std::vector<std::string> args{"info", "--jobs", "16", "--log", LogPath(), "--lang", "1033"};
    std::string expected = "Fenrowtool\n";
    for (int file = 0; file < 2; ++file) {
        std::string text = "Fenrowtool\n";
        for (int i = 0; i < kMaxCameras; ++i) {
            const std::string line = Line(cameras[static_cast<std::size_t>(i % 2)], kWrongPassword);
            text += line + "\n";
            expected += line + "\n";
        }
        const std::string path = m_sandbox.File("part" + std::to_string(file) + ".csv");
        fenrow::test::Sandbox::WriteFile(path, text);
        args.insert(args.end(), {"--cameras", path});
    }
    const std::string failedPath = m_sandbox.File("retry.csv");
    args.insert(args.end(), {"--failed-cameras", failedPath});

    const CliResult result = Run(args);
    EXPECT_EQ(result.status, CliExit::kCameraError) << result.err;
    ASSERT_EQ(fenrow::test::Sandbox::ReadFile(failedPath), expected);

    const std::string retriedPath = m_sandbox.File("retry-2.csv");
    const CliResult retry = Run({"info", "--jobs", "16", "--cameras", failedPath, "--failed-cameras", retriedPath,
                                 "--log", LogPath(), "--lang", "1033"});
    EXPECT_EQ(retry.status, CliExit::kCameraError) << retry.err;
    const auto lines = SplitLines(ReadLog());
    // Two runs: each its start, its 128 cameras and its end.
    ASSERT_EQ(lines.size(), 2u * (2 * kMaxCameras + 2));
    EXPECT_NE(lines.back().find("(002)"), std::string::npos) << lines.back();
    EXPECT_EQ(fenrow::test::Sandbox::ReadFile(retriedPath), expected);
}

TEST_F(CliFleet, FailedCamerasFileOfARunWithoutFailuresHoldsOnlyTheMarker)
{
    StartFleet(GoodFleet());
    const std::string failedPath = m_sandbox.File("retry.csv");
    fenrow::test::Sandbox::WriteFile(failedPath, "Fenrowtool\nold,root,pw\n");
    const CliResult result =
        Run({"info", "--cameras", m_camerasPath, "--failed-cameras", failedPath, "--log", LogPath(), "--lang", "1033"});
    EXPECT_EQ(result.status, CliExit::kOk) << result.err;
    EXPECT_EQ(fenrow::test::Sandbox::ReadFile(failedPath), "Fenrowtool\n");
}

TEST_F(CliFleet, AnUnwritableFailedCamerasFolderRefusesTheRunBeforeAnyCamera)
{
    StartFleet(GoodFleet());
    const std::string failedPath = m_sandbox.File("missing-folder/retry.csv");
    const CliResult result =
        Run({"info", "--cameras", m_camerasPath, "--failed-cameras", failedPath, "--log", LogPath(), "--lang", "1033"});
    EXPECT_EQ(result.status, CliExit::kUsage);
    EXPECT_EQ(result.err.rfind("fenrowtool-cli: --failed-cameras: ", 0), 0u) << result.err;
    EXPECT_TRUE(m_simulator->Requests().empty());
    EXPECT_FALSE(fenrow::test::Sandbox::Exists(LogPath()));
}

TEST_F(CliFleet, ProgressCountsCamerasDoneAndErrors)
{
    StartMixedFleet();
    WriteTwoFiles();
    CliContext terminal;
    terminal.showProgress = true;

    const CliResult shown = Run(TwoFileArgs("4"), terminal);
    EXPECT_EQ(shown.status, CliExit::kCameraError);
    EXPECT_NE(shown.err.find("\r\x1b[K0 / 12 cameras, 0 errors, "), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("\r\x1b[K12 / 12 cameras, 5 errors, "), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\x1b[K");
    EXPECT_EQ(shown.out.find('\r'), std::string::npos);

    auto args = TwoFileArgs("4");
    args.push_back("--quiet");
    const CliResult quiet = Run(args, terminal);
    EXPECT_EQ(quiet.status, CliExit::kCameraError);
    EXPECT_EQ(quiet.err, "");
}

}  // namespace
}  // namespace clitest
