// The camera client against Debian's Apache 2.4, set up as the README
// advises for cameras behind it: the replies as static files picked by
// mod_rewrite, or written whole by an nph- script; Basic and Digest MD5 from
// Apache itself, Digest SHA-256 from the script. Each case runs the
// operations as the tool does and then looks at what reached Apache; one
// more test asks many times that every reply carries its Content-Length,
// which a CGI printing its own does not get through Apache every time.

#include "tests/peer/ApachePeer.h"

#include "core/camera/CameraEntry.h"
#include "core/platform/Platform.h"
#include "core/res/StringTable.h"
#include "core/run/OperationRun.h"
#include "tests/support/RecordingRunHost.h"
#include "tools/camsim/CameraReplies.h"

#include <algorithm>
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fenrow::test::ApacheCamera;
using fenrow::test::ApacheReplies;
using fenrow::test::ApacheServer;
using fenrow::test::PeerAuth;
using fenrow::test::RecordingRunHost;

struct ApacheCase
{
    const char* name;
    PeerAuth auth;
    ApacheReplies replies;
    const char* password;  // in the camera entry; Apache accepts "pass"
    int infoCode;          // log code of "Acquire Information"
    int mountCode;         // log code of "Mount"
    // How the requests with credentials start their Authorization, and a
    // text they must hold; empty for a camera without authentication.
    const char* scheme;
    const char* schemeDetail;
    // Requests Apache sees over an information run and a mount run.
    std::size_t requests;
};

void PrintTo(const ApacheCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr ApacheReplies kStatic = ApacheReplies::StaticFiles;
constexpr ApacheReplies kNph = ApacheReplies::NphScript;

// The runs each case makes: an information run and a mount run.
constexpr std::size_t kRuns = 2;

const ApacheCase kCases[] = {
    // Two requests a run (settings query, card request); where the camera
    // asks for credentials, the settings query's challenge and its answer,
    // and the card request with the credentials sent ahead on that answer.
    {"staticOpen", PeerAuth::None, kStatic, "pass", 5, 9, "", "", 4},
    {"staticBasic", PeerAuth::Basic, kStatic, "pass", 5, 9, "Basic ", "", 6},
    {"staticDigestMd5", PeerAuth::DigestMd5, kStatic, "pass", 5, 9, "Digest ", "algorithm=MD5", 6},
    {"nphOpen", PeerAuth::None, kNph, "pass", 5, 9, "", "", 4},
    {"nphBasic", PeerAuth::Basic, kNph, "pass", 5, 9, "Basic ", "", 6},
    {"nphDigestMd5", PeerAuth::DigestMd5, kNph, "pass", 5, 9, "Digest ", "algorithm=MD5", 6},
    {"nphDigestSha256", PeerAuth::DigestSha256, kNph, "pass", 5, 9, "Digest ", "algorithm=SHA-256", 6},
    // A refused settings query ends the camera's turn.
    {"staticDigestMd5WrongPassword", PeerAuth::DigestMd5, kStatic, "wrong", 302, 302, "Digest ", "", 4},
    {"nphBasicWrongPassword", PeerAuth::Basic, kNph, "wrong", 302, 302, "Basic ", "", 4},
    {"nphDigestSha256WrongPassword", PeerAuth::DigestSha256, kNph, "wrong", 302, 302, "Digest ", "", 4},
};

const StringTable& English()
{
    return StringTable::ForLanguage(fenrow::platform::kLangEnglish);
}

camsim::CameraConfig MountedCamera()
{
    camsim::CameraConfig camera;  // a supported model with a mounted card
    camera.model = "OCL-D110";
    camera.recordingModes = "10110";
    return camera;
}

ApacheCamera Peer(const std::string& name, PeerAuth auth, ApacheReplies replies)
{
    const camsim::CameraConfig camera = MountedCamera();
    ApacheCamera peer;
    peer.name = name;
    peer.auth = auth;
    peer.replies = replies;
    peer.settingsBody = camsim::detail::SettingsBody(camera);
    peer.controlBody = camsim::detail::ControlBody(camsim::detail::kResultDone, false);
    peer.infoBody = camsim::detail::InfoBody(camera, 2);
    return peer;
}

// One Apache for every case, one port per case.
class ApachePeer : public ::testing::TestWithParam<ApacheCase>
{
protected:
    static void SetUpTestSuite()
    {
        if (ApacheServer::FindProgram().empty())
            return;
        std::vector<ApacheCamera> cameras;
        for (const ApacheCase& c : kCases)
            cameras.push_back(Peer(c.name, c.auth, c.replies));
        s_peer = std::make_unique<ApacheServer>(cameras);
        if (!s_peer->Start(s_startError))
            s_peer.reset();
    }

    static void TearDownTestSuite() { s_peer.reset(); }

    void SetUp() override
    {
        if (ApacheServer::FindProgram().empty())
            GTEST_SKIP() << "apache2 is not installed: scripts/install-deps.sh peer installs it";
        ASSERT_NE(s_peer, nullptr) << "apache2: " << s_startError;
    }

    static std::vector<int> RunCodes(const CameraEntry& entry, Operation operation)
    {
        RecordingRunHost host(English());
        host.entries = {entry};
        host.operation = operation;
        RunOperation(host);
        return host.View().Codes();
    }

    static std::unique_ptr<ApacheServer> s_peer;
    static std::string s_startError;
};

std::unique_ptr<ApacheServer> ApachePeer::s_peer;
std::string ApachePeer::s_startError;

TEST_P(ApachePeer, RunsAndSpeaksOnlyBasicOrDigest)
{
    const ApacheCase& c = GetParam();
    const CameraEntry entry{"127.0.0.1", s_peer->PortOf(c.name), "root", c.password};
    EXPECT_EQ(RunCodes(entry, Operation::AcquireInformation), (std::vector<int>{1, c.infoCode, 2}));
    EXPECT_EQ(RunCodes(entry, Operation::Mount), (std::vector<int>{1, c.mountCode, 2}));

    // "PORT REQUEST-LINE|AUTHORIZATION"
    const std::vector<std::string> log = s_peer->AccessLogOf(c.name, c.requests);
    EXPECT_EQ(log.size(), c.requests);
    std::size_t answered = 0;
    for (const std::string& line : log) {
        SCOPED_TRACE(line);
        const std::size_t space = line.find(' ');
        const std::size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos);
        EXPECT_EQ(line.compare(space + 1, 5, "GET /"), 0);
        const std::string authorization = line.substr(bar + 1);
        if (authorization == "-")
            continue;
        ++answered;
        EXPECT_EQ(authorization.rfind(c.scheme, 0), 0u);
        EXPECT_NE(authorization.find(c.schemeDetail), std::string::npos);
    }
    // Nothing about the credentials before each run's first challenge.
    EXPECT_EQ(answered, std::string(c.scheme).empty() ? 0 : c.requests - kRuns);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApachePeer, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The value of a Digest parameter in an access log line's Authorization.
std::string DigestParam(const std::string& line, const std::string& name)
{
    const std::size_t at = line.find(", " + name + "=");
    if (at == std::string::npos)
        return "(absent)";
    const std::size_t start = at + name.size() + 3;
    return line.substr(start, line.find(',', start) - start);
}

// Apache's own Digest takes a nonce again with a higher count, as cameras
// do: a whole camera is three exchanges, the card request answered ahead.
TEST(ApacheDigestSession, AWholeCameraInThreeExchanges)
{
    if (ApacheServer::FindProgram().empty())
        GTEST_SKIP() << "apache2 is not installed: scripts/install-deps.sh peer installs it";
    ApacheServer server({Peer("camera", PeerAuth::DigestMd5, kStatic)});
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;

    RecordingRunHost host(English());
    host.entries = {CameraEntry{"127.0.0.1", server.PortOf("camera"), "root", "pass"}};
    host.operation = Operation::Mount;
    RunOperation(host);
    EXPECT_EQ(host.View().Codes(), (std::vector<int>{1, 9, 2}));

    // "PORT REQUEST-LINE|AUTHORIZATION". Each request comes on a connection
    // of its own, and Apache's workers log them as each ends, in any order.
    std::vector<std::string> log = server.AccessLogOf("camera", 3);
    ASSERT_EQ(log.size(), 3u);
    const std::string port = std::to_string(server.PortOf("camera"));
    const std::string challenged = port + " GET /admin/-set-?el=* HTTP/1.1|-";
    const std::string answered = port + " GET /admin/-set-?el=* HTTP/1.1|Digest ";
    const std::string ahead = port + " GET /cgi-bin/cardctrl?m=1 HTTP/1.1|Digest ";
    const auto find = [&log](const std::string& start) {
        return std::find_if(log.begin(), log.end(),
                            [&start](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    ASSERT_NE(find(challenged), log.end()) << log[0] << '\n' << log[1] << '\n' << log[2];
    ASSERT_NE(find(answered), log.end()) << log[0] << '\n' << log[1] << '\n' << log[2];
    ASSERT_NE(find(ahead), log.end()) << log[0] << '\n' << log[1] << '\n' << log[2];
    EXPECT_EQ(DigestParam(*find(answered), "nc"), "00000001");
    EXPECT_EQ(DigestParam(*find(ahead), "nc"), "00000002");
    EXPECT_EQ(DigestParam(*find(ahead), "nonce"), DigestParam(*find(answered), "nonce"));
}

size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct Reply
{
    std::string head;
    std::string body;
};

Reply Fetch(uint16_t port, const std::string& path)
{
    Reply reply;
    CURL* curl = curl_easy_init();
    if (!curl)
        return reply;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.head);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return reply;
}

// What the advice rests on: each set-up sends every reply with its
// Content-Length, never chunked, however often it is asked. (A CGI that
// prints its own Content-Length fails this within a few requests.)
TEST(ApacheReplies, CarryTheirContentLengthEveryTime)
{
    if (ApacheServer::FindProgram().empty())
        GTEST_SKIP() << "apache2 is not installed: scripts/install-deps.sh peer installs it";
    ApacheServer server({Peer("static", PeerAuth::None, kStatic), Peer("nph", PeerAuth::None, kNph)});
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;

    const ApacheCamera expected = Peer("expected", PeerAuth::None, kStatic);
    struct Path
    {
        const char* path;
        const std::string& body;
    };
    const Path paths[] = {{"/admin/-set-?el=*", expected.settingsBody},
                          {"/cgi-bin/cardctrl?m=1", expected.controlBody},
                          {"/cgi-bin/cardctrl?i=1", expected.infoBody}};
    constexpr int kRounds = 40;
    for (const char* name : {"static", "nph"}) {
        int withLength = 0;
        for (int round = 0; round < kRounds; ++round) {
            for (const Path& path : paths) {
                const Reply reply = Fetch(server.PortOf(name), path.path);
                const std::string length = "Content-Length: " + std::to_string(path.body.size()) + "\r\n";
                if (reply.head.find(length) != std::string::npos && reply.head.find("chunked") == std::string::npos &&
                    reply.body == path.body)
                    ++withLength;
                else
                    ADD_FAILURE() << name << ' ' << path.path << ":\n" << reply.head;
            }
        }
        EXPECT_EQ(withLength, kRounds * 3) << name;
    }
}

}  // namespace
