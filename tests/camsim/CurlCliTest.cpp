// The simulator against the system's curl command-line client: a client
// written elsewhere must agree with our server on Basic and Digest.

#include "tools/camsim/Simulator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace camsim::test {
namespace {

// Fixed path to the curl executable. SetUp skips every test here when nothing exists at this path,
// so the tests never fall back to a curl found on PATH.
constexpr const char* kCurl = "/usr/bin/curl";

// Runs curl and returns what it printed: the body, then a line with the
// status code.
std::string RunCurl(const std::string& arguments)
{
    // The -w option appends a newline and the status code after the body, so each check compares
    // one string ending in, say, "\n200". --noproxy '*' keeps a proxy set in the environment from
    // relaying loopback requests, and --max-time 10 bounds a hung exchange. 2>&1 puts curl's own
    // error text, which -sS keeps, into the same output.
    const std::string command = std::string(kCurl) + " -sS --noproxy '*' --max-time 10 -w '\\n%{http_code}' "
        + arguments + " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    // A failed popen returns a fixed text that no expectation matches, so the calling check fails
    // and prints it.
    if (!pipe)
        return "popen failed";
    std::array<char, 4096> buffer;
    size_t n;
    // Reads in 4096-byte chunks until end of stream, so the whole output is collected however long
    // it is. pclose then waits for curl to exit.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    ::pclose(pipe);
    return output;
}

class CurlCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kCurl))
            GTEST_SKIP() << kCurl << " is not installed";
        // Two cameras share one simulator. "digest" uses Digest, keeps its default account (the
        // tests log in as root:pass) and starts mounted. "basic" uses Basic with admin:pw.
        CameraConfig digest;
        digest.name = "digest";
        digest.auth = Auth::Digest;
        digest.cardState = camsim::CardState::kMounted;
        CameraConfig basic;
        basic.name = "basic";
        basic.auth = Auth::Basic;
        basic.account = "admin";
        basic.password = "pw";
        m_sim = std::make_unique<Simulator>(std::vector<CameraConfig>{digest, basic});
        ASSERT_TRUE(m_sim->Start());
    }
    std::string Url(const std::string& camera, const std::string& target) const
    {
        return "'http://127.0.0.1:" + std::to_string(m_sim->PortOf(camera)) + target + "'";
    }
    std::unique_ptr<Simulator> m_sim;
};

TEST_F(CurlCommandLine, DigestRightAndWrongPassword)
{
    EXPECT_EQ(RunCurl("--digest -u root:pass " + Url("digest", "/cgi-bin/cardctrl?m=0")), "R0\r\n\n200");
    EXPECT_EQ(m_sim->CardStateOf("digest"), camsim::CardState::kInserted);
    const std::string settings = RunCurl("--digest -u root:pass " + Url("digest", "/admin/-set-?el=*"));
    EXPECT_EQ(settings.substr(0, 10), "Status=0\r\n");
    EXPECT_NE(settings.find("Valra00=OCL-D110\r\n"), std::string::npos) << settings;
    EXPECT_EQ(settings.substr(settings.size() - 4), "\n200");
    // With a wrong password the request gets 401, and the card state stays where the previous
    // request left it.
    const std::string refused = RunCurl("--digest -u root:wrong " + Url("digest", "/cgi-bin/cardctrl?m=1"));
    EXPECT_EQ(refused.substr(refused.size() - 4), "\n401") << refused;
    EXPECT_EQ(m_sim->CardStateOf("digest"), camsim::CardState::kInserted);
    // curl answered the challenge itself: the last request carries its Digest.
    auto requests = m_sim->RequestsOf("digest");
    ASSERT_GE(requests.size(), 2u);
    bool sawDigest = false;
    for (const auto& [name, value] : requests[1].headers)
        sawDigest |= name == "Authorization" && value.rfind("Digest ", 0) == 0;
    EXPECT_TRUE(sawDigest) << requests[1].rawHead;
}

TEST_F(CurlCommandLine, BasicRightAndWrongPassword)
{
    EXPECT_EQ(RunCurl("--basic -u admin:pw " + Url("basic", "/cgi-bin/cardctrl?m=1")), "R0\r\n\n200");
    EXPECT_EQ(m_sim->CardStateOf("basic"), camsim::CardState::kMounted);
    const std::string refused = RunCurl("--basic -u admin:px " + Url("basic", "/cgi-bin/cardctrl?i=1"));
    // A refused Basic request returns the server's own 401 body, followed by curl's "\n401" line.
    EXPECT_EQ(refused, "401 Unauthorized\r\n\n401");
    // With --anyauth, curl picks the scheme from the server's challenge. This checks that the
    // Basic challenge is one curl can act on.
    const std::string any = RunCurl("--anyauth -u admin:pw " + Url("basic", "/cgi-bin/cardctrl?i=1"));
    EXPECT_EQ(any.substr(0, 8), "sdst=2\r\n") << any;
}

}  // namespace
}  // namespace camsim::test
