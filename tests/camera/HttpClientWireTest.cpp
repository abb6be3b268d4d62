#include "tests/camera/SimulatorFixture.h"

#include <algorithm>

namespace {

using camsim::Auth;
using camsim::Fault;

std::vector<std::string> HeaderNames(const camsim::RecordedRequest& request)
{
    std::vector<std::string> names;
    for (const auto& header : request.headers)
        names.push_back(header.first);
    return names;
}

bool HasHeader(const camsim::RecordedRequest& request, const std::string& name)
{
    return std::any_of(request.headers.begin(), request.headers.end(),
                       [&](const auto& header) { return header.first == name; });
}

using HttpClientWire = SimulatorTest;

TEST_F(HttpClientWire, SendsThePathAsGivenAndExactlyTheFixedHeaders)
{
    ASSERT_TRUE(Start(Camera(Auth::None)));
    const GetOutcome outcome = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
    ASSERT_EQ(outcome.send, HttpCode::Ok);
    EXPECT_EQ(outcome.read, HttpCode::Ok);

    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    const camsim::RecordedRequest& request = requests[0];
    EXPECT_EQ(request.requestLine, "GET /admin/-set-?el=* HTTP/1.1");
    EXPECT_EQ(HeaderNames(request), (std::vector<std::string>{"Host", "User-Agent", "Connection", "Cache-control"}));
    // Byte for byte on the wire, the blank after "qn" included.
    EXPECT_NE(request.rawHead.find("\r\nUser-Agent: http client for qn \r\n"), std::string::npos) << request.rawHead;
    EXPECT_NE(request.rawHead.find("\r\nConnection: close\r\n"), std::string::npos) << request.rawHead;
    EXPECT_NE(request.rawHead.find("\r\nCache-control: no-cache, no-store\r\n"), std::string::npos) << request.rawHead;
    EXPECT_EQ(request.rawHead.find("Authorization"), std::string::npos) << request.rawHead;
}

TEST_F(HttpClientWire, PathIsNeitherEncodedNorNormalised)
{
    ASSERT_TRUE(Start(Camera(Auth::None)));
    const char* paths[] = {
        "/cgi-bin/cardctrl?m=1",
        "/cgi-bin/cardctrl?i=1",
        "/a/../b/./c?x=%zz&y=*",
        "/admin/-set-?el=*?more",
        "/no-query",
    };
    for (const char* path : paths) {
        Sim().ClearRequests();
        const GetOutcome outcome = HttpGet(m_entry, path, ReadKind::Bounded);
        EXPECT_EQ(outcome.send, HttpCode::Ok) << path;
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 1u) << path;
        EXPECT_EQ(requests[0].requestLine, std::string("GET ") + path + " HTTP/1.1");
    }
}

struct ChallengeCase
{
    const char* label;
    Auth auth;
    const char* extraChallenge;  // offered before the camera's own; "" none
};

TEST_F(HttpClientWire, AnswersBasicAndDigestChallengesOnly)
{
    // Web servers in front of cameras offer Negotiate or NTLM as well; the
    // account and password must still go out as Basic or Digest.
    const ChallengeCase cases[] = {
        {"basic", Auth::Basic, ""},
        {"digest", Auth::Digest, ""},
        {"basicAndNegotiate", Auth::Basic, "Negotiate"},
        {"digestAndNegotiate", Auth::Digest, "Negotiate"},
        {"basicAndNtlm", Auth::Basic, "NTLM"},
        {"digestAndNtlm", Auth::Digest, "NTLM"},
    };
    for (const ChallengeCase& c : cases) {
        camsim::CameraConfig config = Camera(c.auth);
        config.extraChallenge = c.extraChallenge;
        ASSERT_TRUE(Start(config));
        const GetOutcome outcome = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
        ASSERT_EQ(outcome.send, HttpCode::Ok) << c.label;
        EXPECT_EQ(outcome.status, 200u) << c.label;
        EXPECT_EQ(outcome.read, HttpCode::Ok) << c.label;
        EXPECT_EQ(outcome.body.rfind("Status=0\r\n", 0), 0u) << c.label;

        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 2u) << c.label;
        // Nothing about the credentials goes out before the challenge.
        EXPECT_FALSE(HasHeader(requests[0], "Authorization")) << c.label;
        EXPECT_FALSE(requests[0].authenticated) << c.label;
        EXPECT_TRUE(requests[1].authenticated) << c.label;
        const std::string scheme = c.auth == Auth::Basic ? "Authorization: Basic " : "Authorization: Digest ";
        EXPECT_NE(requests[1].rawHead.find(scheme), std::string::npos) << c.label << "\n" << requests[1].rawHead;
        EXPECT_EQ(requests[1].requestLine, "GET /admin/-set-?el=* HTTP/1.1") << c.label;
    }
}

TEST_F(HttpClientWire, EveryClientOfAThreadMeetsTheChallengeAfresh)
{
    // Clients made one after another on one thread share curl's handle: no
    // credentials, nonce or option of one may reach the next one's request.
    for (Auth auth : {Auth::Basic, Auth::Digest}) {
        ASSERT_TRUE(Start(Camera(auth)));
        const char* paths[] = {"/admin/-set-?el=*", "/cgi-bin/cardctrl?i=1", "/admin/-set-?el=*"};
        for (const char* path : paths) {
            const GetOutcome outcome = HttpGet(m_entry, path, ReadKind::Bounded, 4096);
            EXPECT_EQ(outcome.send, HttpCode::Ok) << path;
            EXPECT_EQ(outcome.status, 200u) << path;
        }
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 6u);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].requestLine, std::string("GET ") + paths[i / 2] + " HTTP/1.1") << i;
            EXPECT_EQ(HasHeader(requests[i], "Authorization"), i % 2 == 1) << i << "\n" << requests[i].rawHead;
            EXPECT_EQ(HeaderNames(requests[i]).size(), i % 2 == 1 ? 5u : 4u) << i << "\n" << requests[i].rawHead;
        }
    }
}

TEST_F(HttpClientWire, AStaleChallengeIsAnsweredAfreshOnceThenTheReplyIsFinal)
{
    // The camera calls every nonce stale, however right the answer; curl on
    // its own would answer it again and again.
    camsim::CameraConfig config = Camera(Auth::Digest);
    config.nonceUse = camsim::NonceUse::Stale;
    ASSERT_TRUE(Start(config));
    const GetOutcome outcome = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
    EXPECT_EQ(outcome.send, HttpCode::Ok);
    EXPECT_EQ(outcome.status, 401u);
    EXPECT_EQ(outcome.read, HttpCode::Status401);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(HasHeader(requests[0], "Authorization")) << requests[0].rawHead;
    EXPECT_NE(requests[1].rawHead.find("Authorization: Digest "), std::string::npos) << requests[1].rawHead;
}

TEST_F(HttpClientWire, OneClientSendsItsNextRequestsCredentialsAheadOnTheAnsweredChallenge)
{
    struct AheadCase
    {
        const char* label;
        camsim::NonceUse secondRequest;  // how the camera takes nonces back from the second request on
        uint32_t status;                 // of the second request
        // Whether each of the second request's exchanges passed
        // authentication.
        std::vector<bool> authenticated;
    };
    const AheadCase cases[] = {
        {"reusable", camsim::NonceUse::Reusable, 200, {true}},
        // Refused with a fresh challenge, which the request then answers.
        {"singleUse", camsim::NonceUse::SingleUse, 200, {false, true}},
        // Refused as stale: one fresh answer, refused again, and the 401 is
        // final.
        {"stale", camsim::NonceUse::Stale, 401, {false, false}},
    };
    for (const AheadCase& c : cases) {
        ASSERT_TRUE(Start(Camera(Auth::Digest)));
        HttpClient client;
        ASSERT_EQ(client.Connect(m_entry.host, m_entry.port), HttpCode::Ok);
        ASSERT_EQ(client.SetCredentials(m_entry.account, m_entry.password), HttpCode::Ok);
        ASSERT_EQ(client.OpenRequest("/admin/-set-?el=*"), HttpCode::Ok);
        ASSERT_EQ(client.SendRequest(), HttpCode::Ok) << c.label;
        EXPECT_EQ(client.GetStatusCode(), 200u) << c.label;
        client.CloseRequest();
        Sim().SetNonceUse("cam", c.secondRequest);
        Sim().ClearRequests();

        ASSERT_EQ(client.OpenRequest("/cgi-bin/cardctrl?i=1"), HttpCode::Ok);
        EXPECT_EQ(client.SendRequest(), HttpCode::Ok) << c.label;
        EXPECT_EQ(client.GetStatusCode(), c.status) << c.label;
        (void)client.Close();  // the outcome is checked above
        const auto requests = Requests();
        std::vector<bool> authenticated;
        for (const auto& request : requests)
            authenticated.push_back(request.authenticated);
        EXPECT_EQ(authenticated, c.authenticated) << c.label;
        ASSERT_FALSE(requests.empty()) << c.label;
        EXPECT_NE(requests[0].rawHead.find(", nc=00000002, "), std::string::npos) << c.label << "\n"
                                                                                  << requests[0].rawHead;
        // The answer to the camera's challenge, on the fresh nonce.
        if (requests.size() > 1) {
            EXPECT_NE(requests[1].rawHead.find(", nc=00000001, "), std::string::npos) << c.label << "\n"
                                                                                      << requests[1].rawHead;
        }
    }
}

TEST_F(HttpClientWire, WrongPasswordEndsWith401)
{
    for (Auth auth : {Auth::Basic, Auth::Digest}) {
        camsim::CameraConfig config = Camera(auth);
        ASSERT_TRUE(Start(config));
        m_entry.password = "wrong";
        const GetOutcome body = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
        EXPECT_EQ(body.send, HttpCode::Ok);
        EXPECT_EQ(body.status, 401u);
        EXPECT_EQ(body.read, HttpCode::Status401);
        EXPECT_EQ(body.body, "");
        const GetOutcome bounded = HttpGet(m_entry, "/cgi-bin/cardctrl?i=1", ReadKind::Bounded);
        EXPECT_EQ(bounded.read, HttpCode::Status401);
        for (const auto& request : Requests())
            EXPECT_FALSE(request.authenticated);
    }
}

TEST_F(HttpClientWire, ReadBodyKeeps101376BytesOfALongerBody)
{
    camsim::CameraConfig config = Camera(Auth::None);
    std::string body(200000, 'x');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i % 26);
    config.settingsBody = body;
    ASSERT_TRUE(Start(config));
    const GetOutcome outcome = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
    ASSERT_EQ(outcome.send, HttpCode::Ok);
    EXPECT_EQ(outcome.read, HttpCode::Ok);
    ASSERT_EQ(outcome.body.size(), 101376u);
    EXPECT_EQ(outcome.body, body.substr(0, 101376));
}

TEST_F(HttpClientWire, ReadBodyTakesABodyOfExactlyTheLimitWhole)
{
    camsim::CameraConfig config = Camera(Auth::None);
    config.settingsBody = std::string(101376, 'q');
    ASSERT_TRUE(Start(config));
    const GetOutcome outcome = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
    EXPECT_EQ(outcome.read, HttpCode::Ok);
    EXPECT_EQ(outcome.body, *config.settingsBody);
}

TEST_F(HttpClientWire, HugeReplyIsNeverDownloadedWhole)
{
    camsim::CameraConfig config = Camera(Auth::None);
    config.fault = Fault::OversizedBody;  // 200 MB announced and streamed
    ASSERT_TRUE(Start(config));
    const GetOutcome outcome = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
    ASSERT_EQ(outcome.send, HttpCode::Ok);
    EXPECT_EQ(outcome.read, HttpCode::Ok);
    EXPECT_EQ(outcome.body.size(), 101376u);
    EXPECT_EQ(outcome.body.rfind("Status=0\r\n", 0), 0u);
    // What the camera got out before the client stopped reading: the kept
    // bytes plus what the socket buffers hold, far below the 200 MB.
    Sim().Stop();
    EXPECT_LT(Sim().BodyBytesSent("cam"), 32u * 1024 * 1024);
}

struct BoundedCase
{
    std::size_t bodySize;
    uint32_t bufferSize;
    HttpCode expectedCode;
};

TEST_F(HttpClientWire, BoundedReadAcceptsABodyThatFillsTheBuffer)
{
    const BoundedCase cases[] = {
        {1, 64, HttpCode::Ok},
        {63, 64, HttpCode::Ok},
        {64, 64, HttpCode::Ok},
        {65, 64, HttpCode::BodyTooLong},
        {256, 256, HttpCode::Ok},
        {257, 256, HttpCode::BodyTooLong},
        {5000, 256, HttpCode::BodyTooLong},
    };
    for (const BoundedCase& c : cases) {
        camsim::CameraConfig config = Camera(Auth::None);
        std::string body(c.bodySize, '7');
        body[0] = 'R';
        config.controlBody = body;
        ASSERT_TRUE(Start(config));
        const GetOutcome outcome = HttpGet(m_entry, "/cgi-bin/cardctrl?m=1", ReadKind::Bounded, c.bufferSize);
        ASSERT_EQ(outcome.send, HttpCode::Ok);
        EXPECT_EQ(outcome.read, c.expectedCode) << c.bodySize << " bytes into " << c.bufferSize;
        // Too long means nothing is handed out.
        EXPECT_EQ(outcome.body, c.expectedCode == HttpCode::Ok ? body : std::string()) << c.bodySize;
    }
}

TEST_F(HttpClientWire, MissingContentLength)
{
    camsim::CameraConfig config = Camera(Auth::None);
    config.fault = Fault::NoContentLength;
    ASSERT_TRUE(Start(config));
    const GetOutcome body = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
    EXPECT_EQ(body.send, HttpCode::Ok);
    EXPECT_EQ(body.read, HttpCode::Ok);
    EXPECT_EQ(body.body, "");
    const GetOutcome bounded = HttpGet(m_entry, "/cgi-bin/cardctrl?i=1", ReadKind::Bounded);
    EXPECT_EQ(bounded.send, HttpCode::Ok);
    EXPECT_EQ(bounded.read, HttpCode::NoContentLength);
}

TEST_F(HttpClientWire, OnlyAFailedConnectIsTriedAgain)
{
    // The camera got the request: sending it again could repeat a mount.
    for (Fault fault : {Fault::Silent, Fault::ResetBeforeReply, Fault::MalformedStatusLine}) {
        camsim::CameraConfig config = Camera(Auth::None);
        config.fault = fault;
        ASSERT_TRUE(Start(config));
        const GetOutcome outcome = HttpGet(m_entry, "/cgi-bin/cardctrl?m=1", ReadKind::Bounded);
        EXPECT_NE(outcome.send, HttpCode::Ok) << camsim::FaultName(fault);
        EXPECT_EQ(Requests().size(), 1u) << camsim::FaultName(fault);
    }
}

struct StageCase
{
    const char* label;
    Auth auth;
    int headDelayMs;  // before the reply's head
    int bodyDelayMs;  // between its head and its body
    HttpCode send;
    HttpCode read;
};

// The receive time-out is per stage: a reply whose head and body each come
// within it is read whole, however long the two take together. Here the
// time-out is 1.5 s, and curl looks at the clock about once a second.
TEST_F(HttpClientWire, ReceiveTimeOutIsNoByteForAWholeTimeOut)
{
    SetHttpTimeoutsForTesting({2000, 2, 1500});
    const StageCase cases[] = {
        {"slowHeadThenSlowBody", Auth::None, 1000, 1000, HttpCode::Ok, HttpCode::Ok},
        {"slowStagesAfterADigestChallenge", Auth::Digest, 1000, 1000, HttpCode::Ok, HttpCode::Ok},
        {"headTooLate", Auth::None, 4000, 0, HttpCode::SendFailed, kReadNotTried},
        {"bodyTooLate", Auth::None, 0, 4000, HttpCode::Ok, HttpCode::ReadFailed},
    };
    for (const StageCase& c : cases) {
        camsim::CameraConfig config = Camera(c.auth);
        config.delayMs = c.headDelayMs;
        config.bodyDelayMs = c.bodyDelayMs;
        ASSERT_TRUE(Start(config));
        const GetOutcome outcome = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
        EXPECT_EQ(outcome.send, c.send) << c.label;
        EXPECT_EQ(outcome.read, c.read) << c.label;
        if (c.read == HttpCode::Ok) {
            EXPECT_EQ(outcome.body.rfind("Status=0\r\n", 0), 0u) << c.label;
        }
    }
}

struct TimeOutsCase
{
    const char* label;
    long connectMs;
    long receiveMs;
    int headDelayMs;
    HttpCode send;
};

// A reply that is slow to start is bounded by the receive time-out, never by
// the connect time-out: each case's delay lies between the two, a second
// from either, so that taking one for the other turns its outcome round.
TEST_F(HttpClientWire, ASlowReplyIsBoundedByTheReceiveTimeOutNotTheConnectTimeOut)
{
    const TimeOutsCase cases[] = {
        {"receiveShorterThanConnect", 5000, 1000, 3000, HttpCode::SendFailed},
        {"receiveLongerThanConnect", 1000, 5000, 3000, HttpCode::Ok},
    };
    for (const TimeOutsCase& c : cases) {
        SetHttpTimeoutsForTesting({c.connectMs, 2, c.receiveMs});
        camsim::CameraConfig config = Camera(Auth::None);
        config.delayMs = c.headDelayMs;
        ASSERT_TRUE(Start(config));
        const GetOutcome outcome = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
        EXPECT_EQ(outcome.send, c.send) << c.label;
        EXPECT_EQ(outcome.read, c.send == HttpCode::Ok ? HttpCode::Ok : kReadNotTried) << c.label;
        // Not tried again: the camera got the request.
        EXPECT_EQ(Requests().size(), 1u) << c.label;
    }
}

TEST_F(HttpClientWire, IPv6Loopback)
{
    camsim::CameraConfig config = Camera(Auth::Digest);
    config.address = "::1";
    m_sim = std::make_unique<camsim::Simulator>(std::vector<camsim::CameraConfig>{config});
    std::string error;
    if (!m_sim->Start(&error))
        GTEST_SKIP() << "no IPv6 loopback here: " << error;
    for (const std::string host : {"::1", "[::1]"}) {
        CameraEntry entry{host, m_sim->PortOf("cam"), config.account, config.password};
        const GetOutcome outcome = HttpGet(entry, "/admin/-set-?el=*", ReadKind::Body);
        ASSERT_EQ(outcome.send, HttpCode::Ok) << host;
        EXPECT_EQ(outcome.status, 200u);
        EXPECT_EQ(outcome.read, HttpCode::Ok);
        EXPECT_EQ(outcome.body.rfind("Status=0", 0), 0u);
    }
}

TEST_F(HttpClientWire, LocalhostByName)
{
    ASSERT_TRUE(Start(Camera(Auth::Basic)));
    m_entry.host = "localhost";
    const GetOutcome outcome = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
    // localhost may resolve to ::1 first, where nothing listens; the client
    // must still reach the camera on 127.0.0.1.
    ASSERT_EQ(outcome.send, HttpCode::Ok);
    EXPECT_EQ(outcome.read, HttpCode::Ok);
}

}  // namespace
