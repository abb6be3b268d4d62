#include "tests/cli/CliFixture.h"

#include <sstream>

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
    return {mounted, Camera("not-mounted", camsim::Auth::Basic, camsim::CardState::kInserted), Camera("no-card", camsim::Auth::None, camsim::CardState::kNone)};
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

void CliFixture::StartFleet(std::vector<camsim::CameraConfig> fleet)
{
    m_pSimulator = std::make_unique<camsim::Simulator>(std::move(fleet));
    std::string error;
    ASSERT_TRUE(m_pSimulator->Start(&error)) << error;
    m_strCamerasPath = m_sandbox.File("cameras.csv");
    ASSERT_TRUE(camsim::WriteCameraFile(m_pSimulator->Cameras(), m_strCamerasPath, &error)) << error;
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

}  // namespace clitest
