// The simulator answers like a well-behaved HTTP/1.1 server, so that a client
// which works against it does not lean on its quirks: HEAD, 405 with Allow,
// quoted realms, absolute-form targets, Date on every reply.

#include "tests/camsim/TestClient.h"
#include "tools/camsim/HttpMessage.h"
#include "tools/camsim/Simulator.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>

namespace camsim::test {
namespace {

// Collects every value of the named header, in order, by searching for CRLF + name + ": " so that
// only whole header lines match and never the status line. The value starts name.size() + 4 bytes
// after the match, for the CRLF and ": ". For "\r\nAllow: GET, HEAD\r\n", "Allow" has 5 letters,
// so the value starts 9 bytes in and runs to the next CRLF. The name must match case exactly.
std::vector<std::string> HeaderValues(const std::string& head, const std::string& name)
{
    std::vector<std::string> values;
    for (size_t at = head.find("\r\n" + name + ": "); at != std::string::npos;
         at = head.find("\r\n" + name + ": ", at + 1)) {
        const size_t start = at + name.size() + 4;
        values.push_back(head.substr(start, head.find("\r\n", start) - start));
    }
    return values;
}

// True for "Sun, 06 Nov 1994 08:49:37 GMT" and nothing looser.
bool IsImfFixdate(const std::string& text)
{
    // Built once and reused by every call. It checks the shape field by field with per-digit
    // ranges, so seconds up to 60 pass.
    static const std::regex kForm(
        "(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-3][0-9] "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} "
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] GMT");
    return std::regex_match(text, kForm);
}

// detail::HttpDate turns a count of seconds since the epoch into the IMF-fixdate string that every
// reply's Date header is compared against.
TEST(HttpDate, IsTheImfFixdateOfRfc7231)
{
    // The example of RFC 7231, section 7.1.1.1, and two dates that show the
    // zero padding and the day of the week.
    EXPECT_EQ(detail::HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    // Second zero must still give a two-digit day and the zero hour, not a shortened form.
    EXPECT_EQ(detail::HttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(detail::HttpDate(1798761599), "Thu, 31 Dec 2026 23:59:59 GMT");
}

// detail::QuotedString wraps text in double quotes and puts a backslash before only " and \; any
// other byte passes through unchanged.
TEST(QuotedString, EscapesQuoteAndBackslashOnly)
{
    EXPECT_EQ(detail::QuotedString("OCL-D110"), "\"OCL-D110\"");
    // The input a"b\c comes out as "a\"b\\c", with one backslash added before each of the two
    // special characters.
    EXPECT_EQ(detail::QuotedString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // Empty input still gets both quotes, so a realm is never left unquoted.
    EXPECT_EQ(detail::QuotedString(""), "\"\"");
}

// The base camera for every case: named "cam" and without authentication. Each case's setup then
// changes it before the Simulator is built.
CameraConfig OpenCamera()
{
    CameraConfig c;
    c.name = "cam";
    c.auth = Auth::None;
    return c;
}

// One request and what a well-behaved server must answer to it.
struct MannerCase
{
    // Used both as the test name and as the printed parameter, so it must be a unique, valid
    // identifier.
    const char* label;
    // Runs on the config before Start, for example to turn on authentication or set the model that
    // becomes the realm.
    void (*setup)(CameraConfig&);
    // Builds the raw request bytes. It receives the listening port because absolute-form targets
    // must name it.
    std::string (*request)(uint16_t port);
    // Compared exactly against the reply's first line.
    const char* statusLine;
    // Case-specific assertions. It gets the Simulator so it can read the card state, the records,
    // or send a follow-up request.
    void (*check)(const RawReply& reply, Simulator& sim);
};

// gtest calls this to print a case; without it, failures would dump the struct's bytes.
void PrintTo(const MannerCase& k, std::ostream* os)
{
    *os << k.label;
}

// Used by cases that keep the open camera unchanged.
void NoSetup(CameraConfig&) {}

class HttpManners : public ::testing::TestWithParam<MannerCase>
{
};

// For each case: configure, start, send one raw exchange, then check the status line, the Date
// header, and the case's own check.
TEST_P(HttpManners, Answer)
{
    const MannerCase& k = GetParam();
    CameraConfig c = OpenCamera();
    k.setup(c);
    Simulator sim({c});
    ASSERT_TRUE(sim.Start());
    // Reading the clock before and after the exchange brackets the second in which the server
    // stamped Date. The equality check below assumes the exchange crosses at most one second
    // boundary.
    const std::time_t before = std::time(nullptr);
    RawReply reply = RawExchange(sim.PortOf("cam"), k.request(sim.PortOf("cam")));
    const std::time_t after = std::time(nullptr);
    // On failure, the whole reply is printed.
    EXPECT_EQ(reply.StatusLine(), k.statusLine) << reply.bytes;
    // Every reply is dated, in the one form a recipient must understand.
    const std::string date = HeaderValue(reply.Head(), "Date");
    // Requires the exact IMF-fixdate form, not just any parseable date.
    EXPECT_TRUE(IsImfFixdate(date)) << date;
    EXPECT_TRUE(date == detail::HttpDate(before) || date == detail::HttpDate(after)) << date;
    // Runs last. Some checks send more requests, and those must not disturb the Date check above.
    k.check(reply, sim);
}

// The name generator uses each label as the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpManners,
    ::testing::Values(
        MannerCase{"headGetsTheHeadOfGetWithoutBody", NoSetup,
                   [](uint16_t) { return std::string("HEAD /cgi-bin/cardctrl?i=1 HTTP/1.1\r\nHost: x\r\n\r\n"); },
                   "HTTP/1.1 200 OK",
                   [](const RawReply& reply, Simulator& sim) {
                       // HEAD sends the head only. The server still ends the exchange by closing
                       // the connection.
                       EXPECT_EQ(reply.Body(), "");
                       EXPECT_EQ(reply.ending, Ending::Closed);
                       // The follow-up GET is sent after the HEAD, so the length it reports is the
                       // one the HEAD must have announced.
                       const RawReply get = RawExchange(sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?i=1"));
                       EXPECT_EQ(HeaderValue(reply.Head(), "Content-Length"), std::to_string(get.Body().size()));
                   }},
        MannerCase{"headOfAMountMountsNothing", NoSetup,
                   [](uint16_t) { return std::string("HEAD /cgi-bin/cardctrl?m=1 HTTP/1.1\r\nHost: x\r\n\r\n"); },
                   "HTTP/1.1 200 OK",
                   [](const RawReply& reply, Simulator& sim) {
                       EXPECT_EQ(reply.Body(), "");
                       // HEAD announces the length of the mount reply that GET would send.
                       EXPECT_EQ(HeaderValue(reply.Head(), "Content-Length"), "4");  // "R0\r\n"
                       // The card state stays 1, so HEAD did not run the mount. A GET of the same
                       // target moves the state from 1 to 2, as in the mount control case.
                       EXPECT_EQ(sim.CardStateOf("cam"), 1);
                   }},
        MannerCase{"headOfAChallengeHasNoBody", [](CameraConfig& c) { c.auth = Auth::Digest; },
                   [](uint16_t) { return std::string("HEAD /admin/-set-?el=* HTTP/1.1\r\nHost: x\r\n\r\n"); },
                   "HTTP/1.1 401 Unauthorized",
                   [](const RawReply& reply, Simulator&) {
                       // Even a 401 to HEAD carries no body, yet it keeps the challenge header.
                       EXPECT_EQ(reply.Body(), "");
                       EXPECT_NE(HeaderValue(reply.Head(), "WWW-Authenticate"), "(absent)");
                       // A nonzero length means the 401 announces the body a GET would receive.
                       EXPECT_NE(HeaderValue(reply.Head(), "Content-Length"), "0");
                   }},
        MannerCase{"headOfAMissingPathHasNoBody", NoSetup,
                   [](uint16_t) { return std::string("HEAD /nothing HTTP/1.1\r\nHost: x\r\n\r\n"); },
                   "HTTP/1.1 404 Not Found", [](const RawReply& reply, Simulator&) { EXPECT_EQ(reply.Body(), ""); }},
        MannerCase{"postIs405WithAllow", NoSetup,
                   [](uint16_t) {
                       // Content-Length: 0 keeps the request complete without a body, so the 405
                       // cannot come from waiting on input.
                       return std::string(
                           "POST /cgi-bin/cardctrl?m=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
                   },
                   "HTTP/1.1 405 Method Not Allowed",
                   [](const RawReply& reply, Simulator& sim) {
                       // Exactly these two methods, in this order.
                       EXPECT_EQ(HeaderValue(reply.Head(), "Allow"), "GET, HEAD");
                       // The refused POST leaves the card inserted.
                       EXPECT_EQ(sim.CardStateOf("cam"), 1);
                   }},
        MannerCase{
            "deleteIs405WithAllow", NoSetup,
            [](uint16_t) { return std::string("DELETE /admin/-set-?el=* HTTP/1.1\r\nHost: x\r\n\r\n"); },
            "HTTP/1.1 405 Method Not Allowed",
            [](const RawReply& reply, Simulator&) { EXPECT_EQ(HeaderValue(reply.Head(), "Allow"), "GET, HEAD"); }},
        MannerCase{"realmWithQuoteAndBackslashIsEscapedForBasic",
                   [](CameraConfig& c) {
                       c.auth = Auth::Basic;
                       // The model becomes the realm. A quote and a backslash test both characters
                       // that need escaping.
                       c.model = "OCL \"D\" \\1";
                   },
                   [](uint16_t) { return GetRequest("/admin/-set-?el=*"); }, "HTTP/1.1 401 Unauthorized",
                   [](const RawReply& reply, Simulator&) {
                       EXPECT_EQ(HeaderValue(reply.Head(), "WWW-Authenticate"), "Basic realm=\"OCL \\\"D\\\" \\\\1\"");
                   }},
        MannerCase{"realmWithQuoteAndBackslashIsEscapedForDigest",
                   [](CameraConfig& c) {
                       c.auth = Auth::Digest;
                       c.model = "OCL \"D\" \\1";
                   },
                   [](uint16_t) { return GetRequest("/admin/-set-?el=*"); }, "HTTP/1.1 401 Unauthorized",
                   [](const RawReply& reply, Simulator&) {
                       const std::string challenge = HeaderValue(reply.Head(), "WWW-Authenticate");
                       // rfind from position 0 returning 0 means the challenge starts with the
                       // escaped realm as its first parameter, followed by ", ".
                       EXPECT_EQ(challenge.rfind("Digest realm=\"OCL \\\"D\\\" \\\\1\", ", 0), 0u) << challenge;
                       // ChallengeParam removes the escapes again and must give back the model
                       // byte for byte.
                       EXPECT_EQ(ChallengeParam(reply, "realm"), "OCL \"D\" \\1");
                   }},
        MannerCase{"extraChallengeComesFirstAndTheCamerasOwnAfterIt",
                   [](CameraConfig& c) {
                       c.auth = Auth::Basic;
                       // Adds a second challenge alongside the camera's own.
                       c.extraChallenge = "Negotiate";
                   },
                   [](uint16_t) { return GetRequest("/admin/-set-?el=*"); }, "HTTP/1.1 401 Unauthorized",
                   [](const RawReply& reply, Simulator&) {
                       // Two separate WWW-Authenticate lines are expected, which is why
                       // HeaderValues is used here instead of HeaderValue.
                       EXPECT_EQ(HeaderValues(reply.Head(), "WWW-Authenticate"),
                                 (std::vector<std::string>{"Negotiate", "Basic realm=\"OCL-D110\""}));
                   }},
        MannerCase{"absoluteFormTargetIsServed", NoSetup,
                   [](uint16_t port) {
                       // The absolute form names scheme, host and port. Only the path and query
                       // select the route.
                       return "GET http://127.0.0.1:" + std::to_string(port) +
                              "/cgi-bin/cardctrl?i=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
                   },
                   "HTTP/1.1 200 OK",
                   [](const RawReply& reply, Simulator& sim) {
                       // The information body begins with the state of the inserted card.
                       EXPECT_EQ(reply.Body().substr(0, 7), "sdst=1\r");
                       ASSERT_EQ(sim.Requests().size(), 1u);
                       // The record keeps the target as received, not reduced to its path.
                       EXPECT_EQ(sim.Requests()[0].requestLine.substr(0, 11), "GET http://");
                   }},
        MannerCase{"absoluteFormSchemeIsCaseInsensitive", NoSetup,
                   [](uint16_t) {
                       // An uppercase scheme and a host that is not the listener's are still
                       // accepted.
                       return std::string("GET HTTP://cam.example/cgi-bin/cardctrl?m=1 HTTP/1.1\r\nHost: x\r\n\r\n");
                   },
                   "HTTP/1.1 200 OK",
                   [](const RawReply& reply, Simulator& sim) {
                       // The mount really runs: it answers R0 and moves the state from 1 to 2.
                       EXPECT_EQ(reply.Body(), "R0\r\n");
                       EXPECT_EQ(sim.CardStateOf("cam"), 2);
                   }},
        MannerCase{"absoluteFormWithoutPathIsTheRoot", NoSetup,
                   [](uint16_t) { return std::string("GET http://127.0.0.1 HTTP/1.1\r\nHost: x\r\n\r\n"); },
                   "HTTP/1.1 404 Not Found", [](const RawReply&, Simulator&) {}},
        MannerCase{"absoluteFormWithoutHostIsBad", NoSetup,
                   [](uint16_t) { return std::string("GET http:///admin/-set-?el=* HTTP/1.1\r\nHost: x\r\n\r\n"); },
                   "HTTP/1.1 400 Bad Request", [](const RawReply&, Simulator&) {}}),
    [](const auto& info) { return std::string(info.param.label); });

// For both Basic and Digest, libcurl must parse the escaped realm and complete authentication with
// the credentials root and pass.
TEST(HttpMannersAuth, LibcurlPassesARealmWithQuoteAndBackslash)
{
    for (Auth auth : {Auth::Basic, Auth::Digest}) {
        CameraConfig c = OpenCamera();
        c.auth = auth;
        c.model = "OCL \"D\" \\1";
        Simulator sim({c});
        ASSERT_TRUE(sim.Start());
        // Within one loop pass, the camera has just started, so its state is fresh.
        const CurlReply reply = CurlGet(sim.PortOf("cam"), "/cgi-bin/cardctrl?i=1", "root", "pass");
        // AuthName labels which scheme failed.
        EXPECT_EQ(reply.code, CURLE_OK) << AuthName(auth);
        EXPECT_EQ(reply.status, 200) << AuthName(auth);
    }
}

// The request line always carries the absolute target. Only the uri inside the Digest answer
// changes between the full target and its path.
TEST(HttpMannersAuth, DigestAnswerToAnAbsoluteTargetMayNameItOrItsPath)
{
    CameraConfig c = OpenCamera();
    c.auth = Auth::Digest;
    Simulator sim({c});
    ASSERT_TRUE(sim.Start());
    const uint16_t port = sim.PortOf("cam");
    const std::string absolute = "http://127.0.0.1:" + std::to_string(port) + "/cgi-bin/cardctrl?i=1";
    for (const std::string& uri : {absolute, std::string("/cgi-bin/cardctrl?i=1")}) {
        // Each attempt fetches its own 401, so each answer uses a nonce from a fresh challenge.
        const RawReply challenge = RawExchange(port, "GET " + absolute + " HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_EQ(challenge.StatusLine(), "HTTP/1.1 401 Unauthorized");
        const std::string authorization =
            DigestAuthorization("root", "OCL-D110", "pass", ChallengeParam(challenge, "nonce"), uri, "00000001");
        const RawReply reply = RawExchange(
            port, "GET " + absolute + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + authorization + "\r\n\r\n");
        EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 200 OK") << uri;
    }
    // Any other uri is still refused.
    const RawReply challenge = RawExchange(port, "GET " + absolute + " HTTP/1.1\r\nHost: x\r\n\r\n");
    // The uri names a different path than the request line, so the answer must be refused even
    // with a valid nonce and password.
    const std::string other = DigestAuthorization("root", "OCL-D110", "pass", ChallengeParam(challenge, "nonce"),
                                                  "/admin/-set-?el=*", "00000001");
    EXPECT_EQ(RawExchange(port, "GET " + absolute + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + other + "\r\n\r\n")
                  .StatusLine(),
              "HTTP/1.1 401 Unauthorized");
}

}  // namespace
}  // namespace camsim::test
