// The files of one run: the camera files, the log file and the file of
// failed cameras must all be different files, and a failed-cameras file that
// cannot be written leaves no older list behind for a retry to trust.

#include "core/platform/HeldFile.h"
#include "tests/cli/CliFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace clitest {
namespace {

namespace fs = std::filesystem;
using fenrow::test::Sandbox;

// Every file under the folder with its bytes, links read through.
std::map<std::string, std::string> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        files[item.path().string()] = item.is_regular_file() ? Sandbox::ReadFile(item.path().string()) : "<folder>";
    return files;
}

// The sandbox as a case finds it: the fleet's cameras.csv, a second camera
// file, a log with history, a failed-cameras file from an earlier run, and
// a folder.
struct RunFiles
{
    std::string cameras;
    std::string moreCameras;
    std::string log;
    std::string failed;
    std::string folder;
};

struct SameFileCase
{
    const char* name;
    std::function<std::vector<std::string>(const RunFiles&)> args;  // after the operation
};

void PrintTo(const SameFileCase& c, std::ostream* os)
{
    *os << c.name;
}

const SameFileCase kSameFileCases[] = {
    {"LogIsTheFailedCamerasFile",
     [](const RunFiles& f) {
         return std::vector<std::string>{"--cameras", f.cameras, "--log", f.log, "--failed-cameras", f.log};
     }},
    {"LogIsACameraFile",
     [](const RunFiles& f) {
         return std::vector<std::string>{"--cameras", f.cameras, "--cameras", f.moreCameras, "--log", f.moreCameras};
     }},
    {"FailedCamerasIsACameraFile",
     [](const RunFiles& f) {
         return std::vector<std::string>{"--cameras", f.cameras, "--log", f.log, "--failed-cameras", f.cameras};
     }},
    {"MetricsFileIsTheLog",
     [](const RunFiles& f) {
         return std::vector<std::string>{"--cameras", f.cameras, "--log", f.log, "--prometheus", f.log};
     }},
    {"OneCameraFileTwice",
     [](const RunFiles& f) {
         return std::vector<std::string>{"--cameras", f.cameras, "--cameras", f.moreCameras,
                                         "--cameras", f.cameras, "--log",     f.log};
     }},
    {"OneCameraFileUnderTwoNames",
     [](const RunFiles& f) {
         return std::vector<std::string>{"--cameras", f.cameras, "--cameras", f.folder + "/../cameras.csv",
                                         "--log",     f.log};
     }},
    // Neither exists yet: the same path, spelled two ways.
    {"NewLogIsTheNewFailedCamerasFile",
     [](const RunFiles& f) {
         return std::vector<std::string>{"--cameras",           f.cameras,          "--log",
                                         f.folder + "/new.txt", "--failed-cameras", f.folder + "/./../sub/new.txt"};
     }},
#ifndef _WIN32
    {"FailedCamerasIsAHardLinkOfTheLog",
     [](const RunFiles& f) {
         const std::string link = f.folder + "/hard.csv";
         EXPECT_EQ(::link(f.log.c_str(), link.c_str()), 0);
         return std::vector<std::string>{"--cameras", f.cameras, "--log", f.log, "--failed-cameras", link};
     }},
    {"LogIsALinkToACameraFile",
     [](const RunFiles& f) {
         const std::string link = f.folder + "/link.log";
         EXPECT_EQ(::symlink(f.cameras.c_str(), link.c_str()), 0);
         return std::vector<std::string>{"--cameras", f.cameras, "--log", link};
     }},
#endif
};

class CliSameFile : public CliFixture, public ::testing::WithParamInterface<SameFileCase>
{
};

TEST_P(CliSameFile, IsRefusedBeforeAnyCameraWithNothingChanged)
{
    StartFleet(GoodFleet());
    RunFiles files;
    files.cameras = m_camerasPath;
    files.moreCameras = m_sandbox.File("more.csv");
    files.log = m_sandbox.File("history.log");
    files.failed = m_sandbox.File("retry.csv");
    files.folder = m_sandbox.File("sub");
    Sandbox::WriteFile(files.moreCameras, Sandbox::ReadFile(m_camerasPath));
    Sandbox::WriteFile(files.log, "2026/12/13 06:00:00\t\t\tProcessing started.(001)\r\n");
    Sandbox::WriteFile(files.failed, "Fenrowtool\nold,root,pw\n");
    fs::create_directory(files.folder);

    std::vector<std::string> args = GetParam().args(files);
    args.insert(args.begin(), "info");
    args.insert(args.end(), {"--lang", "1033"});
    const auto before = FilesUnder(m_sandbox.Path());

    const CliResult result = Run(args);
    EXPECT_EQ(result.status, CliExit::kUsage);
    EXPECT_EQ(result.err.rfind("fenrowtool-cli: --", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(" are the same file; every file of a run must be a different one\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(m_simulator->Requests().empty());
    EXPECT_EQ(FilesUnder(m_sandbox.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliSameFile, ::testing::ValuesIn(kSameFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The default log file counts too: Fenrowtool.log in the working folder.
TEST_F(CliFixture, AFailedCamerasFileOnTheDefaultLogIsRefused)
{
    StartFleet(GoodFleet());
    Sandbox::WriteFile(m_sandbox.File("Fenrowtool.log"), "history\r\n");
    const CliResult result =
        RunInSandbox({"info", "--cameras", m_camerasPath, "--failed-cameras", "Fenrowtool.log", "--lang", "1033"});
    EXPECT_EQ(result.status, CliExit::kUsage) << result.err;
    EXPECT_TRUE(m_simulator->Requests().empty());
    EXPECT_EQ(Sandbox::ReadFile(m_sandbox.File("Fenrowtool.log")), "history\r\n");
}

#ifndef _WIN32
// Lowers the file-size limit of this process while it lives, with SIGXFSZ
// ignored so that a write past it fails with EFBIG as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        (void)::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_ok = false;
};

// The failed cameras' lines carry a long trailing field the log never
// shows, so the file of failed cameras outgrows the limit and the log,
// written first, stays under it.
TEST_F(CliFixture, AFailedCamerasFileThatCannotBeWrittenGivesStatusThreeAndLeavesNoOlderFile)
{
    auto refused = Camera("refused", camsim::Auth::None, camsim::CardState::kMounted);
    refused.fault = camsim::Fault::Refuse;
    StartFleet({refused});
    const auto camera = m_simulator->Cameras().front();
    const std::string cameras = m_sandbox.File("long.csv");
    Sandbox::WriteFile(cameras, "Fenrowtool\n" + camera.address + ",admin," + kPassword + "," +
                                    std::to_string(camera.port) + "," + std::string(4000, 'n') + "\n");
    const std::string failedPath = m_sandbox.File("retry.csv");
    Sandbox::WriteFile(failedPath, "Fenrowtool\nold,root,pw\n");

    CliResult result;
    {
        const FileSizeLimit limit(2048);
        ASSERT_TRUE(limit.Ok());
        result =
            Run({"info", "--cameras", cameras, "--failed-cameras", failedPath, "--log", LogPath(), "--lang", "1033"});
    }
    EXPECT_EQ(result.status, CliExit::kLogNotWritten) << result.err;
    EXPECT_EQ(result.err.rfind("fenrowtool-cli: --failed-cameras: cannot write ", 0), 0u) << result.err;
    EXPECT_FALSE(Sandbox::Exists(failedPath));
    // The log was written, whole; only the list failed.
    EXPECT_EQ(SplitLines(ReadLog()).size(), 3u) << ReadLog();
    for (const auto& item : fs::directory_iterator(m_sandbox.Path()))
        EXPECT_EQ(item.path().filename().string().rfind(".fenrow-", 0), std::string::npos) << item.path();
}
#endif

// The temporary files that killed runs left beside the metrics file and the
// list of failed cameras go with the next run that writes there; one that
// a run still going holds stays.
TEST_F(CliFixture, TemporaryFilesOfKilledRunsGoAndThoseInUseStay)
{
    StartFleet(GoodFleet());
    const std::string abandoned = m_sandbox.File(".fenrow-K1lled");
    Sandbox::WriteFile(abandoned, "");
    fenrow::platform::HeldFile live;
    int error = 0;
    ASSERT_TRUE(live.CreateNew(m_sandbox.Path(), ".fenrow-", error)) << error;

    const CliResult result = Run({"info", "--cameras", m_camerasPath, "--log", LogPath(), "--prometheus",
                                  m_sandbox.File("cards.prom"), "--failed-cameras", m_sandbox.File("failed.csv")});
    EXPECT_EQ(result.status, CliExit::kOk) << result.err;
    EXPECT_EQ(fenrow::platform::FilesStartingWith(m_sandbox.Path(), ".fenrow-"), std::vector<std::string>{live.Path()});
}

}  // namespace
}  // namespace clitest
