// Each injectable fault, seen both as raw bytes and by libcurl, and the scope
// that decides which requests it hits.

#include "tests/camsim/TestClient.h"
#include "tests/support/Wine.h"
#include "tools/camsim/Simulator.h"

#include <gtest/gtest.h>

#include <thread>

namespace camsim::test {
namespace {

// One camera named "cam" with no authentication, so raw requests need no credentials and only the
// fault shapes the reply. The scope defaults to All.
CameraConfig Faulty(Fault fault, FaultScope scope = FaultScope::All)
{
    CameraConfig c;
    c.name = "cam";
    c.auth = Auth::None;
    c.fault = fault;
    c.faultScope = scope;
    return c;
}

// One row of the libcurl matrix: the fault, the CURLcode expected from libcurl, and the HTTP
// status it should report, which is 0 when no status line arrived.
struct LibcurlCase
{
    Fault fault;
    CURLcode code;
    long status;
};

// gtest uses this to print a parameter, so failure messages name the fault instead of dumping
// bytes.
void PrintTo(const LibcurlCase& k, std::ostream* os)
{
    *os << FaultName(k.fault);
}

class FaultWithLibcurl : public ::testing::TestWithParam<LibcurlCase>
{
};

TEST_P(FaultWithLibcurl, GivesTheTransferOutcome)
{
    const LibcurlCase& k = GetParam();
    if ((k.fault == Fault::ResetBeforeReply || k.fault == Fault::ResetDuringBody) && fenrow::test::RunsUnderWine())
        GTEST_SKIP() << fenrow::test::kWineHidesResets;
    Simulator sim({Faulty(k.fault)});
    ASSERT_TRUE(sim.Start());
    // No credentials and a 1500 ms timeout, so the Silent case ends with CURLE_OPERATION_TIMEDOUT
    // quickly.
    CurlReply reply = CurlGet(sim.PortOf("cam"), "/cgi-bin/cardctrl?i=1", {}, {}, 1500);
    EXPECT_EQ(reply.code, k.code) << FaultName(k.fault) << ": " << curl_easy_strerror(reply.code);
    EXPECT_EQ(reply.status, k.status) << FaultName(k.fault);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Matrix, FaultWithLibcurl,
    ::testing::Values(LibcurlCase{Fault::None, CURLE_OK, 200},
                      LibcurlCase{Fault::Refuse, CURLE_COULDNT_CONNECT, 0},
                      LibcurlCase{Fault::Silent, CURLE_OPERATION_TIMEDOUT, 0},
                      LibcurlCase{Fault::ResetBeforeReply, CURLE_RECV_ERROR, 0},
                      LibcurlCase{Fault::ResetDuringBody, CURLE_RECV_ERROR, 200},
                      LibcurlCase{Fault::Status401, CURLE_OK, 401},
                      LibcurlCase{Fault::Status404, CURLE_OK, 404},
                      LibcurlCase{Fault::Status500, CURLE_OK, 500},
                      LibcurlCase{Fault::Status503, CURLE_OK, 503},
                      LibcurlCase{Fault::NoContentLength, CURLE_OK, 200},
                      LibcurlCase{Fault::ShortBody, CURLE_PARTIAL_FILE, 200},
                      LibcurlCase{Fault::EmptyBody, CURLE_OK, 200}),
    [](const auto& info) {
        std::string name = FaultName(info.param.fault);
        // Test names must not contain '-', so a fault name such as reset-during-body becomes
        // resetduringbody.
        std::erase(name, '-');
        return name;
    });

TEST(Faults, RefuseLeavesNothingListeningButKeepsAPort)
{
    Simulator sim({Faulty(Fault::Refuse)});
    ASSERT_TRUE(sim.Start());
    // A refusing camera still gets a nonzero port, but connecting to it fails.
    EXPECT_NE(sim.PortOf("cam"), 0);
    RawReply reply = RawExchange(sim.PortOf("cam"), GetRequest("/"));
    EXPECT_FALSE(reply.connected);
}
// clang-format on

// Tests run side by side, each with its own simulator: a refusing camera's
// port must not be free for another simulator's camera, or a client meant
// to be refused would be answered by a stranger.
TEST(Faults, ARefusingCamerasPortIsHeldWhileTheSimulatorRuns)
{
    Simulator sim({Faulty(Fault::Refuse)});
    ASSERT_TRUE(sim.Start());

    CameraConfig stranger;
    stranger.name = "stranger";
    // The stranger asks for the exact port the refusing camera holds. Its Start must fail with
    // "cannot listen on", and the port must still refuse connections.
    stranger.port = sim.PortOf("cam");
    Simulator other({stranger});
    std::string error;
    EXPECT_FALSE(other.Start(&error));
    EXPECT_NE(error.find("cannot listen on"), std::string::npos) << error;
    EXPECT_FALSE(RawExchange(sim.PortOf("cam"), GetRequest("/")).connected);

    // After the first simulator stops, the same Simulator object can start on that port, even
    // though its earlier Start failed.
    sim.Stop();
    EXPECT_TRUE(other.Start(&error)) << error;
}

TEST(Faults, SilentReadsTheRequestAndNeverAnswers)
{
    Simulator sim({Faulty(Fault::Silent)});
    ASSERT_TRUE(sim.Start());
    // A 300 ms client timeout. The server reads and records the request but sends nothing, so the
    // exchange ends TimedOut with no bytes.
    RawReply reply = RawExchange(sim.PortOf("cam"), GetRequest("/admin/-set-?el=*"), 300);
    EXPECT_TRUE(reply.connected);
    EXPECT_EQ(reply.ending, Ending::TimedOut);
    EXPECT_EQ(reply.bytes, "");
    ASSERT_EQ(sim.Requests().size(), 1u);
    // The connection ends once the client leaves.
    EXPECT_TRUE(Eventually([&] { return sim.ActiveConnections() == 0; }));
}

TEST(Faults, ResetBeforeReplySendsNothing)
{
    Simulator sim({Faulty(Fault::ResetBeforeReply)});
    ASSERT_TRUE(sim.Start());
    RawReply reply = RawExchange(sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?m=1"));
    EXPECT_EQ(reply.ending, Ending::Reset);
    EXPECT_EQ(reply.bytes, "");
    EXPECT_EQ(sim.Requests().size(), 1u);
    // The reset comes before the command runs, so m=1 leaves the card in its starting kInserted
    // state.
    EXPECT_EQ(sim.CardStateOf("cam"), camsim::CardState::kInserted);  // never carried out
}

TEST(Faults, ResetDuringBodySendsTheHeadAndPartOfTheBody)
{
    Simulator sim({Faulty(Fault::ResetDuringBody)});
    ASSERT_TRUE(sim.Start());
    RawReply reply = RawExchange(sim.PortOf("cam"), GetRequest("/admin/-set-?el=*"));
    EXPECT_EQ(reply.ending, Ending::Reset);
    EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 200 OK");
    // The announced Content-Length is compared with what arrived. The body is cut short but not
    // empty, and it starts like the full settings body.
    const size_t announced = std::stoul(HeaderValue(reply.Head(), "Content-Length"));
    EXPECT_GT(reply.Body().size(), 0u);
    EXPECT_LT(reply.Body().size(), announced);
    EXPECT_EQ(reply.Body().substr(0, 7), "Status=");
}

TEST(Faults, BrokenRepliesStillCarryOutTheMount)
{
    // Each of these faults only damages the reply, and m=1 still mounts the card. Each fault gets
    // a fresh simulator, so every case starts from the same card state.
    for (Fault fault : {Fault::ResetDuringBody, Fault::ShortBody, Fault::NoContentLength, Fault::MalformedStatusLine,
                        Fault::EmptyBody}) {
        Simulator sim({Faulty(fault)});
        ASSERT_TRUE(sim.Start());
        RawExchange(sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?m=1"));
        EXPECT_EQ(sim.CardStateOf("cam"), camsim::CardState::kMounted) << FaultName(fault);
    }
}

TEST(Faults, ResetDuringBodyWorksForOneByteBodies)
{
    CameraConfig c = Faulty(Fault::ResetDuringBody);
    // A one-byte body cannot be cut. The reply sends the whole "R", announces a length of 2, and
    // then resets, so it still ends before the announced length.
    c.controlBody = "R";
    Simulator sim({c});
    ASSERT_TRUE(sim.Start());
    RawReply reply = RawExchange(sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?m=1"));
    EXPECT_EQ(reply.ending, Ending::Reset);
    EXPECT_EQ(reply.Body(), "R");
    EXPECT_EQ(HeaderValue(reply.Head(), "Content-Length"), "2");
}

struct StatusCase
{
    Fault fault;
    const char* statusLine;
};

void PrintTo(const StatusCase& k, std::ostream* os)
{
    *os << FaultName(k.fault);
}

class StatusFaults : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(StatusFaults, AnswerWithTheStatusAndAContentLength)
{
    // Status faults send a Content-Length that matches the body actually sent, and they skip the
    // command, so m=1 leaves the card kInserted.
    Simulator sim({Faulty(GetParam().fault)});
    ASSERT_TRUE(sim.Start());
    RawReply reply = RawExchange(sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?m=1"));
    EXPECT_EQ(reply.StatusLine(), GetParam().statusLine);
    EXPECT_EQ(HeaderValue(reply.Head(), "Content-Length"), std::to_string(reply.Body().size()));
    EXPECT_EQ(sim.CardStateOf("cam"), camsim::CardState::kInserted);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusFaults,
                         ::testing::Values(StatusCase{Fault::Status401, "HTTP/1.1 401 Unauthorized"},
                                           StatusCase{Fault::Status404, "HTTP/1.1 404 Not Found"},
                                           StatusCase{Fault::Status500, "HTTP/1.1 500 Internal Server Error"},
                                           StatusCase{Fault::Status503, "HTTP/1.1 503 Service Unavailable"}));

TEST(Faults, NoContentLengthEndsTheBodyByClosing)
{
    Simulator sim({Faulty(Fault::NoContentLength)});
    ASSERT_TRUE(sim.Start());
    RawReply reply = RawExchange(sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?i=1"));
    // With no Content-Length, the body ends when the server closes the connection, not with a
    // reset.
    EXPECT_EQ(reply.ending, Ending::Closed);
    EXPECT_EQ(HeaderValue(reply.Head(), "Content-Length"), "(absent)");
    EXPECT_EQ(reply.Body().substr(0, 7), "sdst=1\r");
}

TEST(Faults, ShortBodyAnnouncesMoreThanItSends)
{
    Simulator sim({Faulty(Fault::ShortBody)});
    ASSERT_TRUE(sim.Start());
    RawReply reply = RawExchange(sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?m=1"));
    EXPECT_EQ(reply.ending, Ending::Closed);
    EXPECT_EQ(reply.Body(), "R0\r\n");
    // The head announces 104 bytes, but only the four bytes "R0\r\n" arrive before a normal close.
    EXPECT_EQ(HeaderValue(reply.Head(), "Content-Length"), "104");
}

TEST(Faults, EmptyBodyIs200WithLengthZero)
{
    Simulator sim({Faulty(Fault::EmptyBody)});
    ASSERT_TRUE(sim.Start());
    RawReply reply = RawExchange(sim.PortOf("cam"), GetRequest("/admin/-set-?el=*"));
    EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(HeaderValue(reply.Head(), "Content-Length"), "0");
    EXPECT_EQ(reply.Body(), "");
}

TEST(Faults, MalformedStatusLine)
{
    Simulator sim({Faulty(Fault::MalformedStatusLine)});
    ASSERT_TRUE(sim.Start());
    RawReply reply = RawExchange(sim.PortOf("cam"), GetRequest("/admin/-set-?el=*"));
    // The status line breaks HTTP syntax, but a body still follows. libcurl rejects the reply and
    // reports no status.
    EXPECT_EQ(reply.StatusLine(), "HTTX/1.1 2OO Fine");
    EXPECT_EQ(reply.Body().substr(0, 9), "Status=0\r");
    CurlReply curl = CurlGet(sim.PortOf("cam"), "/admin/-set-?el=*");
    EXPECT_NE(curl.code, CURLE_OK);
    EXPECT_EQ(curl.status, 0);
}

TEST(Faults, OversizedBodyStreamsUntilTheClientLeaves)
{
    CameraConfig c = Faulty(Fault::OversizedBody);  // 200 MiB announced
    Simulator sim({c});
    ASSERT_TRUE(sim.Start());
    // The client stops reading after 1 << 20 bytes (1 MiB), long before the 209715200 announced
    // bytes (200 MiB).
    RawReply reply = RawExchange(sim.PortOf("cam"), GetRequest("/admin/-set-?el=*"), 5000, 1 << 20);
    EXPECT_EQ(reply.ending, Ending::Stopped);
    EXPECT_EQ(HeaderValue(reply.Head(), "Content-Length"), "209715200");
    EXPECT_EQ(reply.Body().substr(0, 9), "Status=0\r");
    EXPECT_NE(reply.Body().find("\r\nValra00=OCL-D110\r\n"), std::string::npos);
    // The server notices the client left and stops well short of the total.
    ASSERT_TRUE(Eventually([&] { return sim.ActiveConnections() == 0; }));
    // 64 MiB is far below the 200 MiB announced, so this shows the server stopped writing soon
    // after the client left.
    EXPECT_LT(sim.BodyBytesSent("cam"), 64u * 1024 * 1024);
}

TEST(Faults, OversizedBodyIsDeliveredWholeWhenSmall)
{
    CameraConfig c = Faulty(Fault::OversizedBody);
    // 200000 bytes is small enough for libcurl to read in full, so the body must arrive complete
    // and the byte count must match exactly.
    c.oversizedBytes = 200000;
    Simulator sim({c});
    ASSERT_TRUE(sim.Start());
    CurlReply reply = CurlGet(sim.PortOf("cam"), "/admin/-set-?el=*");
    EXPECT_EQ(reply.code, CURLE_OK);
    EXPECT_EQ(reply.body.size(), 200000u);
    EXPECT_EQ(reply.body.substr(0, 9), "Status=0\r");
    // The count is raised after each write returns, which may be after the
    // client already holds the bytes.
    ASSERT_TRUE(Eventually([&] { return sim.ActiveConnections() == 0; }));
    EXPECT_EQ(sim.BodyBytesSent("cam"), 200000u);
}

// One scope row: whether the fault hits the settings query, both card requests (i and m), and a
// target that is neither.
struct ScopeCase
{
    FaultScope scope;
    bool settingsHit;
    bool cardHit;
    bool otherHit;
};

void PrintTo(const ScopeCase& k, std::ostream* os)
{
    *os << "scope " << static_cast<int>(k.scope);
}

class FaultScopes : public ::testing::TestWithParam<ScopeCase>
{
};

TEST_P(FaultScopes, HitOnlyTheirRequests)
{
    const ScopeCase& k = GetParam();
    // Status503 is used because a hit shows up as that status line, which no normal reply carries.
    Simulator sim({Faulty(Fault::Status503, k.scope)});
    ASSERT_TRUE(sim.Start());
    auto hit = [&](const char* target) {
        return RawExchange(sim.PortOf("cam"), GetRequest(target)).StatusLine() == "HTTP/1.1 503 Service Unavailable";
    };
    EXPECT_EQ(hit("/admin/-set-?el=*"), k.settingsHit);
    EXPECT_EQ(hit("/cgi-bin/cardctrl?i=1"), k.cardHit);
    EXPECT_EQ(hit("/cgi-bin/cardctrl?m=1"), k.cardHit);
    EXPECT_EQ(hit("/elsewhere"), k.otherHit);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultScopes,
                         ::testing::Values(ScopeCase{FaultScope::All, true, true, true},
                                           ScopeCase{FaultScope::SettingsQuery, true, false, false},
                                           ScopeCase{FaultScope::CardRequest, false, true, false}));

TEST(Faults, DelayedCameraStillAnswersAndStopInterruptsTheWait)
{
    CameraConfig c = Faulty(Fault::None);
    // A 200 ms delay still ends in a normal reply within the default exchange timeout. The inner
    // braces stop that simulator before the second one is built.
    c.delayMs = 200;
    {
        Simulator sim({c});
        ASSERT_TRUE(sim.Start());
        EXPECT_EQ(RawExchange(sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?i=1")).StatusLine(), "HTTP/1.1 200 OK");
    }
    c.delayMs = 600000;
    Simulator sim({c});
    ASSERT_TRUE(sim.Start());
    RawReply reply;
    // The client runs on its own thread with a 60 s timeout. The main thread waits until the
    // request is recorded, so Stop lands inside the 600000 ms delay.
    std::thread client([&] { reply = RawExchange(sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?i=1"), 60000); });
    ASSERT_TRUE(Eventually([&] { return sim.Requests().size() == 1; }));
    sim.Stop();  // would take ten minutes if the delay ignored it
    client.join();
    // Stop closes the waiting connection without a reply, so the client sees a close and no bytes.
    EXPECT_EQ(reply.bytes, "");
    EXPECT_EQ(reply.ending, Ending::Closed);
}

}  // namespace
}  // namespace camsim::test
