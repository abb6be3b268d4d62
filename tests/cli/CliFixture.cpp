/*
 * Shared helpers for the CLI tests: they build simulated camera settings and fleets, start the
 * simulator with a camera file for it in the sandbox, run commands in-process with captured
 * streams, and read the codes back out of JSON Lines output. StartFleet (or StartSlowFleet) has to
 * come first, because it sets m_simulator and m_camerasPath, which JsonRunArgs,
 * WaitForTheSlowCamera and the tests read. The stop helpers go in order: start the slow fleet,
 * wait until the slow camera is asked, send the stop, then check the three-line log.
 */
#include "tests/cli/CliFixture.h"

#include "tests/cli/MiniJson.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace clitest {

camsim::CameraConfig Camera(const std::string& name, camsim::Auth auth, int cardState)
{
    camsim::CameraConfig camera;
    camera.name = name;
    camera.port = 0;
    camera.account = "admin";
    camera.password = kPassword;
    camera.auth = auth;
    camera.cardState = cardState;
    return camera;
}

std::vector<camsim::CameraConfig> GoodFleet()
{
    auto mounted = Camera("mounted", camsim::Auth::Digest, camsim::CardState::kMounted);
    mounted.recordingModes = "10110";
    return {mounted, Camera("not-mounted", camsim::Auth::Basic, camsim::CardState::kInserted),
            Camera("no-card", camsim::Auth::None, camsim::CardState::kNone)};
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // std::getline splits on '\n' only, so a CR LF file leaves '\r' at the end of each line; that
    // is why the log checks below end their text with "\r". Text ending in a newline gives no
    // empty last line ("a\n" gives {"a"}), and empty text gives an empty vector.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::vector<long long> CodesOf(const std::string& jsonLines)
{
    std::vector<long long> codes;
    for (const std::string& line : SplitLines(jsonLines)) {
        const auto parsed = minijson::Parse(line);
        // A single unparsable line turns the whole result into {-1}. Any comparison with a list of
        // real codes then fails and prints that list.
        if (!parsed.has_value())
            return {-1};
        codes.push_back(parsed->members.at("code").number);
    }
    return codes;
}

void CliFixture::StartFleet(std::vector<camsim::CameraConfig> fleet)
{
    // Assigning a new simulator destroys any one started earlier in the same test.
    m_simulator = std::make_unique<camsim::Simulator>(std::move(fleet));
    std::string error;
    // A failed ASSERT here returns from StartFleet only. The calling test keeps running, with no
    // camera file written.
    ASSERT_TRUE(m_simulator->Start(&error)) << error;
    m_camerasPath = m_sandbox.File("cameras.csv");
    ASSERT_TRUE(camsim::WriteCameraFile(m_simulator->Cameras(), m_camerasPath, &error)) << error;
}

CliResult CliFixture::Run(const std::vector<std::string>& args, const CliContext& context)
{
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.status = RunCli(args, out, err, context);
    result.out = out.str();
    result.err = err.str();
    return result;
}

CliResult CliFixture::RunInSandbox(const std::vector<std::string>& args)
{
    std::error_code error;
    // On either failure the result is the default CliResult, with status -1 and empty streams, and
    // the command is not run.
    const std::filesystem::path previous = std::filesystem::current_path(error);
    if (error) {
        ADD_FAILURE() << "no working folder: " << error.message();
        return {};
    }
    std::filesystem::current_path(m_sandbox.Path(), error);
    if (error) {
        ADD_FAILURE() << "cannot enter the sandbox: " << error.message();
        return {};
    }
    CliResult result = Run(args);
    // The old folder is restored after every Run. Otherwise later tests in the same process would
    // run with the sandbox as their working folder.
    std::filesystem::current_path(previous, error);
    EXPECT_FALSE(error) << "cannot return to " << previous << ": " << error.message();
    return result;
}

void CliStopFixture::StartSlowFleet(int delayMs)
{
    auto slow = Camera("slow", camsim::Auth::None, camsim::CardState::kMounted);
    slow.delayMs = delayMs;
    StartFleet({slow, Camera("after-1", camsim::Auth::None, camsim::CardState::kMounted),
                Camera("after-2", camsim::Auth::None, camsim::CardState::kMounted)});
}

std::vector<std::string> CommandLine(const std::string& program, std::vector<std::string> args)
{
    args.insert(args.begin(), program);
    return args;
}

std::vector<std::string> CliStopFixture::JsonRunArgs() const
{
    return {"info", "--json", "--jobs", "1", "--cameras", m_camerasPath, "--log", LogPath(), "--lang", "1033"};
}

::testing::AssertionResult CliStopFixture::WaitForTheSlowCamera()
{
    // The simulator is polled every 10 ms for up to 30 s. The check after the loop also counts a
    // request that arrives right at the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_simulator->RequestsOf("slow").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_simulator->RequestsOf("slow").empty())
        return ::testing::AssertionFailure() << "the run never reached the slow camera";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CliStopFixture::LogIsTheSlowCameraThenCanceled(const std::string& cameraText) const
{
    const auto log = SplitLines(ReadLog());
    // Exactly three lines are expected: the start line, the slow camera's line and the 003 line.
    // Any line from after-1 or after-2 makes the count wrong.
    if (log.size() != 3)
        return ::testing::AssertionFailure() << "the log has " << log.size() << " lines:\n" << ReadLog();
    if (log[1].find(cameraText) == std::string::npos)
        return ::testing::AssertionFailure() << "no " << ::testing::PrintToString(cameraText) << " in " << log[1];
    if (log[2].find("\t\tProcessing canceled.(003)\r") == std::string::npos)
        return ::testing::AssertionFailure() << "the last line is not 003: " << log[2];
    return ::testing::AssertionSuccess();
}

}  // namespace clitest
