// The camera client against a real web server instead of our own simulator:
// Debian's lighttpd on loopback, asking for Basic, Digest with MD5 or with
// SHA-256, offering Negotiate as well, or sending a reply chunked. Each case
// runs the operations as the tool does (settings query, model check, card
// request) and then looks at what reached lighttpd.

#include "tests/peer/LighttpdPeer.h"

#include "core/camera/CameraEntry.h"
#include "core/platform/Platform.h"
#include "core/res/StringTable.h"
#include "core/run/OperationRun.h"
#include "tests/support/RecordingRunHost.h"
#include "tools/camsim/CameraReplies.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fenrow::test::LighttpdServer;
using fenrow::test::PeerAuth;
using fenrow::test::PeerCamera;
using fenrow::test::RecordingRunHost;

struct PeerCase
{
    const char* name;
    PeerAuth auth;
    bool offerNegotiate;
    bool chunkedSettings;
    bool redirectSettings;
    const char* password;  // in the camera entry; lighttpd accepts "pass"
    int infoCode;          // log code of "Acquire Information"
    int mountCode;         // log code of "Mount"
    // How the request that got through starts its Authorization, and a text
    // it must hold; empty for a camera without authentication.
    const char* scheme;
    const char* schemeDetail;
    const char* answeredStatus;  // lighttpd's status for the requests with credentials
    // Requests lighttpd sees over an information run and a mount run.
    std::size_t requests;
};

void PrintTo(const PeerCase& c, std::ostream* os)
{
    *os << c.name;
}

// The runs each case makes: an information run and a mount run.
constexpr std::size_t kRuns = 2;

const PeerCase kCases[] = {
    // Two requests a run (settings query, card request); where the camera
    // asks for credentials, the settings query's challenge and its answer,
    // and the card request with the credentials sent ahead on that answer.
    {"open", PeerAuth::None, false, false, false, "pass", 5, 9, "", "", "", 4},
    {"basic", PeerAuth::Basic, false, false, false, "pass", 5, 9, "Basic ", "", "200", 6},
    {"digestMd5", PeerAuth::DigestMd5, false, false, false, "pass", 5, 9, "Digest ", "algorithm=MD5", "200", 6},
    {"digestSha256", PeerAuth::DigestSha256, false, false, false, "pass", 5, 9, "Digest ", "algorithm=SHA-256", "200",
     6},
    {"basicWithNegotiateOffered", PeerAuth::Basic, true, false, false, "pass", 5, 9, "Basic ", "", "200", 6},
    {"digestWithNegotiateOffered", PeerAuth::DigestMd5, true, false, false, "pass", 5, 9, "Digest ", "algorithm=MD5",
     "200", 6},
    // A refused settings query ends the camera's turn.
    {"wrongPassword", PeerAuth::DigestMd5, false, false, false, "wrong", 302, 302, "Digest ", "", "401", 4},
    // The reply is read by its Content-Length; a chunked one is unusable.
    {"chunkedSettingsReply", PeerAuth::None, false, true, false, "pass", 301, 301, "", "", "", 2},
    // Not followed, so that the credentials never go where a redirect says.
    {"redirectedSettingsQuery", PeerAuth::DigestMd5, false, false, true, "pass", 301, 301, "Digest ", "", "301", 4},
};

const StringTable& English()
{
    return StringTable::ForLanguage(fenrow::platform::kLangEnglish);
}

// One lighttpd for every case, one port per case.
class LighttpdPeer : public ::testing::TestWithParam<PeerCase>
{
protected:
    static void SetUpTestSuite()
    {
        if (LighttpdServer::FindProgram().empty())
            return;
        camsim::CameraConfig camera;  // a supported model with a mounted card
        camera.model = "OCL-D110";
        camera.recordingModes = "10110";
        std::vector<PeerCamera> cameras;
        for (const PeerCase& c : kCases) {
            PeerCamera peer;
            peer.name = c.name;
            peer.auth = c.auth;
            peer.offerNegotiate = c.offerNegotiate;
            peer.chunkedSettings = c.chunkedSettings;
            peer.redirectSettings = c.redirectSettings;
            peer.settingsBody = camsim::detail::SettingsBody(camera);
            peer.controlBody = camsim::detail::ControlBody(camsim::detail::kResultDone, false);
            peer.infoBody = camsim::detail::InfoBody(camera, 2);
            cameras.push_back(peer);
        }
        s_peer = std::make_unique<LighttpdServer>(cameras);
        if (!s_peer->Start(s_startError))
            s_peer.reset();
    }

    static void TearDownTestSuite() { s_peer.reset(); }

    void SetUp() override
    {
        if (LighttpdServer::FindProgram().empty())
            GTEST_SKIP() << "lighttpd is not installed: scripts/install-deps.sh base installs it";
        ASSERT_NE(s_peer, nullptr) << "lighttpd: " << s_startError;
    }

    CameraEntry Entry(const PeerCase& c) const
    {
        return CameraEntry{"127.0.0.1", s_peer->PortOf(c.name), "root", c.password};
    }

    static std::vector<int> RunCodes(const CameraEntry& entry, Operation operation)
    {
        RecordingRunHost host(English());
        host.entries = {entry};
        host.operation = operation;
        RunOperation(host);
        return host.View().Codes();
    }

    static std::unique_ptr<LighttpdServer> s_peer;
    static std::string s_startError;
};

std::unique_ptr<LighttpdServer> LighttpdPeer::s_peer;
std::string LighttpdPeer::s_startError;

struct AccessLine
{
    std::string request;
    std::string status;
    std::string authorization;  // "-" when there was none
};

AccessLine Split(const std::string& line)
{
    const std::size_t space = line.find(' ');
    const std::size_t bar1 = line.find('|');
    const std::size_t bar2 = line.find('|', bar1 + 1);
    if (space == std::string::npos || bar1 == std::string::npos || bar2 == std::string::npos)
        return {line, "?", "?"};
    return {line.substr(space + 1, bar1 - space - 1), line.substr(bar1 + 1, bar2 - bar1 - 1), line.substr(bar2 + 1)};
}

size_t CollectHeader(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// The head of the settings reply, as plain libcurl receives it.
std::string SettingsReplyHead(uint16_t port)
{
    std::string head;
    CURL* curl = curl_easy_init();
    if (!curl)
        return head;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/admin/-set-?el=*";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &head);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return head;
}

TEST_P(LighttpdPeer, RunsAndSpeaksOnlyBasicOrDigest)
{
    const PeerCase& c = GetParam();
    const CameraEntry entry = Entry(c);
    EXPECT_EQ(RunCodes(entry, Operation::AcquireInformation), (std::vector<int>{1, c.infoCode, 2}));
    EXPECT_EQ(RunCodes(entry, Operation::Mount), (std::vector<int>{1, c.mountCode, 2}));

    const std::vector<std::string> log = s_peer->AccessLogOf(c.name, c.requests);
    EXPECT_EQ(log.size(), c.requests);
    int answered = 0;
    for (const std::string& raw : log) {
        const AccessLine line = Split(raw);
        SCOPED_TRACE(raw);
        EXPECT_EQ(line.request.rfind("GET /", 0), 0u);
        if (std::string(c.scheme).empty()) {
            EXPECT_EQ(line.authorization, "-");
            continue;
        }
        if (line.authorization == "-") {
            // Nothing about the credentials before each run's first
            // challenge.
            EXPECT_EQ(line.status, "401");
            continue;
        }
        ++answered;
        EXPECT_EQ(line.authorization.rfind(c.scheme, 0), 0u);
        EXPECT_NE(line.authorization.find(c.schemeDetail), std::string::npos);
        EXPECT_EQ(line.status, c.answeredStatus);
        EXPECT_EQ(line.request.find("/moved/"), std::string::npos);
    }
    if (!std::string(c.scheme).empty()) {
        EXPECT_EQ(static_cast<std::size_t>(answered), c.requests - kRuns);
    }

    if (c.chunkedSettings && c.auth == PeerAuth::None) {
        // What that case rests on: lighttpd really sends the reply without
        // a Content-Length.
        const std::string head = SettingsReplyHead(entry.port);
        EXPECT_NE(head.find("Transfer-Encoding: chunked\r\n"), std::string::npos) << head;
        EXPECT_EQ(head.find("Content-Length:"), std::string::npos) << head;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LighttpdPeer, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
