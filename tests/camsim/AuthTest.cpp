// Basic and Digest: the right credentials pass, wrong ones and replayed or
// forged Digest answers get a 401 with a fresh challenge.

#include "tests/camsim/TestClient.h"
#include "tools/camsim/Auth.h"
#include "tools/camsim/Simulator.h"

#include <gtest/gtest.h>

namespace camsim::test {
namespace {

using detail::Base64Decode;
using detail::Md5Hex;
using detail::ParseAuthParams;

TEST(AuthPrimitives, Md5MatchesKnownDigests)
{
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // The worked example of RFC 2617, section 3.5.
    const std::string ha1 = Md5Hex("Mufasa:testrealm@host.com:Circle Of Life");
    const std::string ha2 = Md5Hex("GET:/dir/index.html");
    EXPECT_EQ(Md5Hex(ha1 + ":dcd98b7102dd2f0e8b11d0f600bfb0c093:00000001:0a4f113b:auth:" + ha2),
              "6629fae49393a05397450978507c4ef1");
}

TEST(AuthPrimitives, Base64DecodesAndRejectsBadInput)
{
    std::string out;
    ASSERT_TRUE(Base64Decode("cm9vdDpwYXNz", out));
    EXPECT_EQ(out, "root:pass");
    ASSERT_TRUE(Base64Decode("YQ==", out));
    EXPECT_EQ(out, "a");
    ASSERT_TRUE(Base64Decode("YWI=", out));
    EXPECT_EQ(out, "ab");
    for (const char* bad : {"YQ=", "Y===", "cm9v*DpwYXNz", "=QQQ", "YQ==YQ=="})
        EXPECT_FALSE(Base64Decode(bad, out)) << bad;
}

TEST(AuthPrimitives, ParsesQuotedAndTokenParameters)
{
    auto p = ParseAuthParams(R"(username="ro\"ot", Realm="a, b", nc=00000001 , qop=auth,response="ff")");
    EXPECT_EQ(p["username"], "ro\"ot");
    EXPECT_EQ(p["realm"], "a, b");
    EXPECT_EQ(p["nc"], "00000001");
    EXPECT_EQ(p["qop"], "auth");
    EXPECT_EQ(p["response"], "ff");
}

CameraConfig Camera(Auth auth)
{
    CameraConfig c;
    c.name = "cam";
    c.auth = auth;
    c.account = "admin";
    c.password = "s3cret";
    return c;
}

struct CurlCase
{
    Auth auth;
    const char* user;
    const char* password;
    long status;
};

void PrintTo(const CurlCase& k, std::ostream* os)
{
    *os << AuthName(k.auth) << " " << k.user << ":" << k.password << " -> " << k.status;
}

class AuthWithLibcurl : public ::testing::TestWithParam<CurlCase>
{
};

TEST_P(AuthWithLibcurl, AnyAuthGetsTheExpectedStatus)
{
    const CurlCase& k = GetParam();
    Simulator sim({Camera(k.auth)});
    ASSERT_TRUE(sim.Start());
    CurlReply reply = CurlGet(sim.PortOf("cam"), "/admin/-set-?el=*", k.user, k.password);
    EXPECT_EQ(reply.code, CURLE_OK);
    EXPECT_EQ(reply.status, k.status);
    auto requests = sim.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().authenticated, k.status == 200);
    if (k.status == 200) {
        EXPECT_NE(reply.body.find("Valra00="), std::string::npos);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, AuthWithLibcurl,
                         ::testing::Values(CurlCase{Auth::Basic, "admin", "s3cret", 200},
                                           CurlCase{Auth::Basic, "admin", "s3cre", 401},
                                           CurlCase{Auth::Basic, "root", "s3cret", 401},
                                           CurlCase{Auth::Digest, "admin", "s3cret", 200},
                                           CurlCase{Auth::Digest, "admin", "S3cret", 401},
                                           CurlCase{Auth::Digest, "adm", "s3cret", 401}));
// clang-format on

TEST(AuthRaw, BasicChecksTheWholePair)
{
    Simulator sim({Camera(Auth::Basic)});
    ASSERT_TRUE(sim.Start());
    const uint16_t port = sim.PortOf("cam");
    RawReply none = RawExchange(port, GetRequest("/cgi-bin/cardctrl?i=1"));
    EXPECT_EQ(none.StatusLine(), "HTTP/1.1 401 Unauthorized");
    EXPECT_NE(none.Head().find("WWW-Authenticate: Basic realm=\"OCL-D110\"\r\n"), std::string::npos) << none.Head();
    // admin:s3cret, then admin:s3cret2 and a Digest-shaped answer.
    EXPECT_EQ(RawExchange(port, GetRequest("/cgi-bin/cardctrl?i=1", "Authorization: Basic YWRtaW46czNjcmV0\r\n"))
                  .StatusLine(),
              "HTTP/1.1 200 OK");
    EXPECT_EQ(RawExchange(port, GetRequest("/cgi-bin/cardctrl?i=1", "Authorization: Basic YWRtaW46czNjcmV0Mg==\r\n"))
                  .StatusLine(),
              "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(RawExchange(port, GetRequest("/cgi-bin/cardctrl?i=1", "Authorization: Digest username=\"admin\"\r\n"))
                  .StatusLine(),
              "HTTP/1.1 401 Unauthorized");
}

class DigestRaw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sim.Start());
        m_port = m_sim.PortOf("cam");
    }
    std::string FreshNonce()
    {
        RawReply challenge = RawExchange(m_port, GetRequest(kUri));
        EXPECT_EQ(challenge.StatusLine(), "HTTP/1.1 401 Unauthorized");
        EXPECT_EQ(ChallengeParam(challenge, "qop"), "auth");
        EXPECT_EQ(ChallengeParam(challenge, "realm"), "OCL-D110");
        return ChallengeParam(challenge, "nonce");
    }
    RawReply Answer(const std::string& authorization, const std::string& target = kUri)
    {
        return RawExchange(m_port, GetRequest(target, "Authorization: " + authorization + "\r\n"));
    }

    static constexpr const char* kUri = "/cgi-bin/cardctrl?i=1";
    Simulator m_sim{{Camera(Auth::Digest)}};
    uint16_t m_port = 0;
};

TEST_F(DigestRaw, EveryChallengeCarriesANewNonce)
{
    const std::string a = FreshNonce();
    const std::string b = FreshNonce();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
}

TEST_F(DigestRaw, CorrectAnswerPassesOnceAndItsReplayFails)
{
    const std::string nonce = FreshNonce();
    const std::string auth = DigestAuthorization("admin", "OCL-D110", "s3cret", nonce, kUri, "00000001");
    EXPECT_EQ(Answer(auth).StatusLine(), "HTTP/1.1 200 OK");
    RawReply replay = Answer(auth);
    EXPECT_EQ(replay.StatusLine(), "HTTP/1.1 401 Unauthorized");
    EXPECT_NE(ChallengeParam(replay, "nonce"), nonce);
    // A higher count with the same nonce is a legitimate reuse.
    EXPECT_EQ(Answer(DigestAuthorization("admin", "OCL-D110", "s3cret", nonce, kUri, "00000002")).StatusLine(),
              "HTTP/1.1 200 OK");
}

TEST_F(DigestRaw, ForgedOrMismatchedAnswersFail)
{
    const std::string nonce = FreshNonce();
    struct Bad
    {
        const char* label;
        std::string authorization;
        std::string target;
    };
    const std::vector<Bad> cases = {
        {"nonceNeverIssued",
         DigestAuthorization("admin", "OCL-D110", "s3cret", "00112233445566778899aabbccddeeff", kUri, "00000001"),
         kUri},
        {"wrongPassword", DigestAuthorization("admin", "OCL-D110", "s3cre7", nonce, kUri, "00000001"), kUri},
        {"wrongUser", DigestAuthorization("root", "OCL-D110", "s3cret", nonce, kUri, "00000001"), kUri},
        {"wrongRealm", DigestAuthorization("admin", "other", "s3cret", nonce, kUri, "00000001"), kUri},
        {"uriOfAnotherRequest", DigestAuthorization("admin", "OCL-D110", "s3cret", nonce, kUri, "00000001"),
         "/cgi-bin/cardctrl?m=0"},
        {"badCount", DigestAuthorization("admin", "OCL-D110", "s3cret", nonce, kUri, "zz"), kUri},
    };
    for (const Bad& bad : cases)
        EXPECT_EQ(Answer(bad.authorization, bad.target).StatusLine(), "HTTP/1.1 401 Unauthorized") << bad.label;
    // None of the failures used the nonce up.
    EXPECT_EQ(Answer(DigestAuthorization("admin", "OCL-D110", "s3cret", nonce, kUri, "00000001")).StatusLine(),
              "HTTP/1.1 200 OK");
    EXPECT_EQ(m_sim.CardStateOf("cam"), camsim::CardState::kInserted);  // the unmount attempt was never carried out
}

TEST_F(DigestRaw, TamperedResponseFails)
{
    const std::string nonce = FreshNonce();
    std::string auth = DigestAuthorization("admin", "OCL-D110", "s3cret", nonce, kUri, "00000001");
    size_t at = auth.find("response=\"") + 10;
    auth[at] = auth[at] == '0' ? '1' : '0';
    EXPECT_EQ(Answer(auth).StatusLine(), "HTTP/1.1 401 Unauthorized");
}

struct NonceUseCase
{
    const char* label;
    NonceUse use;
    const char* firstAnswer;   // status line of the answer with nonce count 1
    const char* secondAnswer;  // and of the next request on the same nonce, count 2
    const char* stale;         // the challenges' stale parameter, "" none
};

TEST(DigestNonceUse, DecidesWhatANonceAnswersAndWhetherItIsStale)
{
    constexpr const char* kUri = "/cgi-bin/cardctrl?i=1";
    constexpr const char* kOk = "HTTP/1.1 200 OK";
    constexpr const char* kRefused = "HTTP/1.1 401 Unauthorized";
    const NonceUseCase cases[] = {
        {"reusable", NonceUse::Reusable, kOk, kOk, ""},
        {"singleUse", NonceUse::SingleUse, kOk, kRefused, ""},
        {"stale", NonceUse::Stale, kRefused, kRefused, "true"},
    };
    for (const NonceUseCase& c : cases) {
        CameraConfig config = Camera(Auth::Digest);
        config.nonceUse = c.use;
        Simulator sim({config});
        ASSERT_TRUE(sim.Start()) << c.label;
        const uint16_t port = sim.PortOf("cam");
        auto answer = [&](const std::string& nonce, const char* nc) {
            const std::string authorization = DigestAuthorization("admin", "OCL-D110", "s3cret", nonce, kUri, nc);
            return RawExchange(port, GetRequest(kUri, "Authorization: " + authorization + "\r\n"));
        };
        const RawReply challenge = RawExchange(port, GetRequest(kUri));
        EXPECT_EQ(ChallengeParam(challenge, "stale"), c.stale) << c.label;
        const std::string nonce = ChallengeParam(challenge, "nonce");
        const RawReply first = answer(nonce, "00000001");
        EXPECT_EQ(first.StatusLine(), c.firstAnswer) << c.label;
        const RawReply second = answer(nonce, "00000002");
        EXPECT_EQ(second.StatusLine(), c.secondAnswer) << c.label;
        if (second.StatusLine() == kRefused) {
            EXPECT_EQ(ChallengeParam(second, "stale"), c.stale) << c.label;
            EXPECT_NE(ChallengeParam(second, "nonce"), nonce) << c.label;
        }
        // Whatever a nonce is good for, a replayed count never passes.
        EXPECT_EQ(answer(nonce, "00000002").StatusLine(), kRefused) << c.label;
    }
}

TEST(AuthFaults, ChallengeComesBeforeTheFault)
{
    CameraConfig c = Camera(Auth::Digest);
    c.fault = Fault::Status500;
    Simulator sim({c});
    ASSERT_TRUE(sim.Start());
    CurlReply reply = CurlGet(sim.PortOf("cam"), "/admin/-set-?el=*", "admin", "s3cret");
    EXPECT_EQ(reply.status, 500);
    auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].authenticated);
    EXPECT_TRUE(requests[1].authenticated);
}

}  // namespace
}  // namespace camsim::test
