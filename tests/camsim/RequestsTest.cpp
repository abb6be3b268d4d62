// The simulator answers the settings query and the card-control requests as a
// camera does, keeps its card state, and records what it received.

#include "tests/camsim/TestClient.h"
#include "tools/camsim/Simulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace camsim::test {
namespace {

// An unauthenticated camera. The name can be set so several cameras can share one simulator.
CameraConfig OpenCamera(const std::string& name = "cam")
{
    CameraConfig c;
    c.name = name;
    c.auth = Auth::None;
    return c;
}

// Starts the simulator in its constructor and reports a failed start with the error text. EXPECT
// is used rather than ASSERT, so the test goes on and its later exchanges fail on their own.
struct Started
{
    // The vector is taken by value and moved into the simulator.
    explicit Started(std::vector<CameraConfig> cameras) : sim(std::move(cameras))
    {
        std::string error;
        // ok is assigned only here. Its default of false covers the time before Start returns.
        ok = sim.Start(&error);
        EXPECT_TRUE(ok) << error;
    }
    Simulator sim;
    bool ok = false;
};

TEST(SimulatorRequests, SettingsQueryStartsWithStatusLineAndCarriesTheModel)
{
    CameraConfig c = OpenCamera();
    c.model = "OCL-P410";
    Started s({c});
    RawReply reply = RawExchange(s.sim.PortOf("cam"), GetRequest("/admin/-set-?el=*"));
    EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(reply.ending, Ending::Closed);
    const std::string body = reply.Body();
    // The body opens with the status line, using the default digit 0.
    EXPECT_EQ(body.substr(0, 10), "Status=0\r\n");
    EXPECT_NE(body.find("\r\nValra00=OCL-P410\r\n"), std::string::npos) << body;
    // The announced length must equal the body actually received.
    EXPECT_NE(reply.Head().find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos)
        << reply.Head();
    EXPECT_NE(reply.Head().find("Connection: close\r\n"), std::string::npos);
}

// settingsStatus sets the digit after "Status=".
TEST(SimulatorRequests, SettingsStatusDigitIsConfigurable)
{
    CameraConfig c = OpenCamera();
    c.settingsStatus = 2;
    Started s({c});
    EXPECT_EQ(RawExchange(s.sim.PortOf("cam"), GetRequest("/admin/-set-?el=*")).Body().substr(0, 10), "Status=2\r\n");
}

// The information reply puts the card state first. atoi at byte 5 reads the value after "sdst=",
// and kMounted reads as 2.
TEST(SimulatorRequests, InformationPutsEveryValueWhereTheClientReadsIt)
{
    CameraConfig c = OpenCamera();
    c.cardState = camsim::CardState::kMounted;
    c.capacityKiB = 15558144;
    c.usedKiB = 524288;
    c.recordingModes = "10110";
    c.cardAccess = 0;
    Started s({c});
    const std::string body = RawExchange(s.sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?i=1")).Body();
    // The client expects the whole information body to fit in 256 bytes.
    ASSERT_LE(body.size(), 256u);
    EXPECT_EQ(std::atoi(body.c_str() + 5), 2);
    // Each field name has four letters followed by "=", so the value starts 5 bytes after the
    // name. It returns -1 when the name is absent.
    auto valueOf = [&](const char* name) {
        size_t at = body.find(name);
        return at == std::string::npos ? -1 : std::atoi(body.c_str() + at + 5);
    };
    EXPECT_EQ(valueOf("sdcc"), 15558144);
    EXPECT_EQ(valueOf("sduc"), 524288);
    // The recording modes string "10110" is sent as digits and so reads as the integer 10110.
    EXPECT_EQ(valueOf("sddr"), 10110);
    EXPECT_EQ(valueOf("sdac"), 0);
}

TEST(SimulatorRequests, LfOnlyCameraUsesNoCarriageReturnAnywhere)
{
    CameraConfig c = OpenCamera();
    c.lfOnly = true;
    c.recordingModes = "1";
    Started s({c});
    // Every route, including the 404, must use bare LF in both the head and the body, and each
    // must still send a body.
    for (const char* target : {"/admin/-set-?el=*", "/cgi-bin/cardctrl?i=1", "/cgi-bin/cardctrl?m=1", "/nothing"}) {
        RawReply reply = RawExchange(s.sim.PortOf("cam"), GetRequest(target));
        EXPECT_EQ(reply.bytes.find('\r'), std::string::npos) << target << ":\n" << reply.bytes;
        EXPECT_FALSE(reply.Body().empty()) << target;
    }
    // The single-digit "sddr" line ends 6 bytes after its name: the client's
    // rule for reading all five modes.
    const std::string info = RawExchange(s.sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?i=1")).Body();
    size_t at = info.find("sddr");
    ASSERT_NE(at, std::string::npos);
    // "sddr=1\n" has the name (4), "=" (1) and one digit (1), so the newline sits 6 bytes after
    // the name.
    EXPECT_EQ(info.find('\n', at) - at, 6u);
}

struct ControlCase
{
    const char* label;
    // Starting state as the tests use it: 0 means no card (the R103 cases), 1 means inserted, 2
    // means mounted.
    int cardState;
    // A card in use refuses both mount and unmount with R102 and keeps its state.
    bool cardInUse;
    // -1 means no override. Any other value replaces the result code in the reply.
    int overrideCode;
    const char* target;
    const char* body;
    // Read both from the simulator and from a later information request.
    int finalState;
};

void PrintTo(const ControlCase& k, std::ostream* os)
{
    *os << k.label;
}

class SimulatedCardControl : public ::testing::TestWithParam<ControlCase>
{
};

// Each case sends one control request, then checks the reply, the stored state, and the state that
// a new information request reports.
TEST_P(SimulatedCardControl, AnswersAndChangesTheState)
{
    const ControlCase& k = GetParam();
    CameraConfig c = OpenCamera();
    c.cardState = k.cardState;
    c.cardInUse = k.cardInUse;
    c.mountResultOverride = k.overrideCode;
    Started s({c});
    RawReply reply = RawExchange(s.sim.PortOf("cam"), GetRequest(k.target));
    EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(reply.Body(), k.body);
    EXPECT_EQ(s.sim.CardStateOf("cam"), k.finalState);
    // The information request reports the new state at its sixth byte.
    const std::string info = RawExchange(s.sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?i=1")).Body();
    EXPECT_EQ(std::atoi(info.c_str() + 5), k.finalState);
}

// Mount and unmount switch the state between 1 and 2. Asking for the state a card already has
// still answers R0. With no card the reply is R103, and with a card in use it is R102. The
// override answers R5 and leaves the card mounted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatedCardControl,
    ::testing::Values(ControlCase{"mount", 1, false, -1, "/cgi-bin/cardctrl?m=1", "R0\r\n", 2},
                      ControlCase{"unmount", 2, false, -1, "/cgi-bin/cardctrl?m=0", "R0\r\n", 1},
                      ControlCase{"mountMounted", 2, false, -1, "/cgi-bin/cardctrl?m=1", "R0\r\n", 2},
                      ControlCase{"unmountUnmounted", 1, false, -1, "/cgi-bin/cardctrl?m=0", "R0\r\n", 1},
                      ControlCase{"mountNoCard", 0, false, -1, "/cgi-bin/cardctrl?m=1", "R103\r\n", 0},
                      ControlCase{"unmountNoCard", 0, false, -1, "/cgi-bin/cardctrl?m=0", "R103\r\n", 0},
                      ControlCase{"mountInUse", 1, true, -1, "/cgi-bin/cardctrl?m=1", "R102\r\n", 1},
                      ControlCase{"unmountInUse", 2, true, -1, "/cgi-bin/cardctrl?m=0", "R102\r\n", 2},
                      ControlCase{"override", 2, false, 5, "/cgi-bin/cardctrl?m=0", "R5\r\n", 2}),
    [](const auto& info) { return std::string(info.param.label); });

// SetCardState changes the state directly. After removing the card that way, a mount answers R103.
TEST(SimulatorRequests, MountThenUnmountRoundTrip)
{
    Started s({OpenCamera()});
    EXPECT_EQ(s.sim.CardStateOf("cam"), camsim::CardState::kInserted);
    RawExchange(s.sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?m=1"));
    EXPECT_EQ(s.sim.CardStateOf("cam"), camsim::CardState::kMounted);
    RawExchange(s.sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?m=0"));
    EXPECT_EQ(s.sim.CardStateOf("cam"), camsim::CardState::kInserted);
    s.sim.SetCardState("cam", camsim::CardState::kNone);
    EXPECT_EQ(RawExchange(s.sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?m=1")).Body(), "R103\r\n");
}

TEST(SimulatorRequests, UnknownPathsAndCommandsAre404)
{
    Started s({OpenCamera()});
    // An unknown command value, a missing query and i=0 all count as unknown, alike with unknown
    // paths.
    for (const char* target :
         {"/", "/admin/other", "/cgi-bin/cardctrl?m=2", "/cgi-bin/cardctrl", "/cgi-bin/cardctrl?i=0"}) {
        RawReply reply = RawExchange(s.sim.PortOf("cam"), GetRequest(target));
        EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 404 Not Found") << target;
        // Even a 404 announces its length, so the client can read it without waiting for the
        // close.
        EXPECT_NE(reply.Head().find("Content-Length: "), std::string::npos) << target;
    }
    // None of the 404 requests changed the card.
    EXPECT_EQ(s.sim.CardStateOf("cam"), camsim::CardState::kInserted);
}

TEST(SimulatorRequests, MalformedRequestLineIs400AndStillRecorded)
{
    Started s({OpenCamera()});
    // A line with no spaces and no version cannot be parsed.
    RawReply reply = RawExchange(s.sim.PortOf("cam"), "NONSENSE\r\n\r\n");
    EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 400 Bad Request");
    auto requests = s.sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The record holds the request line without its line ending.
    EXPECT_EQ(requests[0].requestLine, "NONSENSE");
}

TEST(SimulatorRequests, BodyOverridesAreSentVerbatim)
{
    CameraConfig c = OpenCamera();
    // These overrides are optional values, dereferenced below. Each is sent byte for byte in place
    // of the generated body.
    c.settingsBody = "Status=0\nValra00=OCL-D110";
    // 65 bytes, so the Content-Length check below can confirm the announced length follows the
    // override.
    c.controlBody = std::string(65, '7');
    // 257 bytes, one more than the information-body bound checked earlier.
    c.infoBody = std::string(257, 'i');
    Started s({c});
    EXPECT_EQ(RawExchange(s.sim.PortOf("cam"), GetRequest("/admin/-set-?el=*")).Body(), *c.settingsBody);
    RawReply control = RawExchange(s.sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?m=1"));
    EXPECT_EQ(control.Body(), *c.controlBody);
    EXPECT_NE(control.Head().find("Content-Length: 65\r\n"), std::string::npos);
    EXPECT_EQ(RawExchange(s.sim.PortOf("cam"), GetRequest("/cgi-bin/cardctrl?i=1")).Body(), *c.infoBody);
    // The override changes only the reply text; the mount itself still happened.
    EXPECT_EQ(s.sim.CardStateOf("cam"), camsim::CardState::kMounted);  // the camera still did the work
}

TEST(SimulatorRequests, RecordsRequestLineHeadersAndRawHeadAsReceived)
{
    // Two cameras share one record list, kept in arrival order across cameras.
    Started s({OpenCamera("a"), OpenCamera("b")});
    const std::string head =
        "GET /cgi-bin/cardctrl?i=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "User-Agent: http client for qn \r\nAccept:  */*\r\n\r\n";
    RawExchange(s.sim.PortOf("a"), head);
    RawExchange(s.sim.PortOf("b"), GetRequest("/admin/-set-?el=*"));
    auto all = s.sim.Requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].camera, "a");
    EXPECT_EQ(all[0].requestLine, "GET /cgi-bin/cardctrl?i=1 HTTP/1.1");
    // rawHead keeps the head exactly as received, including the blank line.
    EXPECT_EQ(all[0].rawHead, head);
    ASSERT_EQ(all[0].headers.size(), 3u);
    EXPECT_EQ(all[0].headers[1].first, "User-Agent");
    // Parsed header values lose the spaces around them: a trailing space here, two leading spaces
    // in Accept.
    EXPECT_EQ(all[0].headers[1].second, "http client for qn");
    EXPECT_EQ(all[0].headers[2].second, "*/*");
    // A camera without authentication marks every request as authenticated.
    EXPECT_TRUE(all[0].authenticated);
    EXPECT_EQ(all[1].camera, "b");
    EXPECT_EQ(all[1].requestLine, "GET /admin/-set-?el=* HTTP/1.1");
    // RequestsOf filters the shared list to one camera.
    ASSERT_EQ(s.sim.RequestsOf("b").size(), 1u);
    s.sim.ClearRequests();
    EXPECT_EQ(s.sim.Requests().size(), 0u);
}

TEST(SimulatorRequests, KeepsOnlyTheNewestRecordsUpToTheLimit)
{
    Started s({OpenCamera()});
    const uint16_t port = s.sim.PortOf("cam");
    EXPECT_EQ(s.sim.RequestRecordLimit(), Simulator::kDefaultRequestRecordLimit);
    // Lowering the limit keeps only the newest records.
    s.sim.SetRequestRecordLimit(3);
    for (int i = 0; i < 5; ++i)
        RawExchange(port, GetRequest("/r" + std::to_string(i)));
    auto lines = [&] {
        std::vector<std::string> result;
        for (const auto& request : s.sim.Requests())
            result.push_back(request.requestLine);
        return result;
    };
    // Of five requests with a limit of 3, only the last three remain, oldest first.
    EXPECT_EQ(lines(), (std::vector<std::string>{"GET /r2 HTTP/1.1", "GET /r3 HTTP/1.1", "GET /r4 HTTP/1.1"}));
    s.sim.SetRequestRecordLimit(1);
    // Lowering the limit further trims the records already kept.
    EXPECT_EQ(lines(), (std::vector<std::string>{"GET /r4 HTTP/1.1"}));
    s.sim.SetRequestRecordLimit(0);
    EXPECT_EQ(lines(), std::vector<std::string>{});
    // Nothing is kept any more, and the camera serves as before.
    EXPECT_EQ(RawExchange(port, GetRequest("/cgi-bin/cardctrl?i=1")).StatusLine(), "HTTP/1.1 200 OK");
    // With a limit of 0, new requests are served but not recorded.
    EXPECT_EQ(lines(), std::vector<std::string>{});
}

TEST(SimulatorRequests, ALongRunKeepsNoMoreThanTheDefaultLimit)
{
    // Sixteen runs over a 64-camera fleet: two requests per camera each.
    constexpr size_t kRequests = 16 * 64 * 2;
    // The run must overflow the default limit for the test to mean anything.
    static_assert(kRequests > Simulator::kDefaultRequestRecordLimit);
    Started s({OpenCamera()});
    const uint16_t port = s.sim.PortOf("cam");
    for (size_t i = 0; i < kRequests; ++i)
        RawExchange(port, GetRequest(i % 2 ? "/admin/-set-?el=*" : "/cgi-bin/cardctrl?i=" + std::to_string(i)));
    const auto requests = s.sim.Requests();
    ASSERT_EQ(requests.size(), Simulator::kDefaultRequestRecordLimit);
    // The last i is kRequests - 1, which is odd, so the newest record is a settings request.
    EXPECT_EQ(requests.back().requestLine, "GET /admin/-set-?el=* HTTP/1.1");
    // The one before it has the even i, kRequests - 2.
    EXPECT_EQ(requests[requests.size() - 2].requestLine,
              "GET /cgi-bin/cardctrl?i=" + std::to_string(kRequests - 2) + " HTTP/1.1");
}

// When the blank line after the head and the first body byte reached curl.
struct ReplyTimes
{
    // Taken just before curl_easy_perform.
    std::chrono::steady_clock::time_point start;
    // The time the blank line ending the head reached the header callback.
    std::chrono::steady_clock::time_point headDone;
    // The time the first body chunk arrived.
    std::chrono::steady_clock::time_point firstBodyByte;
    // The body gathered across all chunks.
    std::string body;
};

// libcurl calls this once per header line, including the status line. Only the blank line ending
// the head has 2 bytes or fewer ("\r\n", or "\n" alone). Returning the full size lets the transfer
// go on.
size_t OnTimedHeader(char*, size_t size, size_t count, void* user)
{
    auto* times = static_cast<ReplyTimes*>(user);
    if (size * count <= 2)
        times->headDone = std::chrono::steady_clock::now();
    return size * count;
}

size_t OnTimedBody(char* data, size_t size, size_t count, void* user)
{
    auto* times = static_cast<ReplyTimes*>(user);
    // Only the first chunk is stamped, since the body is still empty at that point.
    if (times->body.empty())
        times->firstBodyByte = std::chrono::steady_clock::now();
    times->body.append(data, size * count);
    // Any other return value would make libcurl abort the transfer.
    return size * count;
}

TEST(SimulatorRequests, DelaysTheHeadAndThenTheBodyAsConfigured)
{
    using std::chrono::milliseconds;
    CameraConfig c = OpenCamera();
    // delayMs holds back the head; bodyDelayMs then holds back the body after the head has been
    // sent.
    c.delayMs = 300;
    c.bodyDelayMs = 400;
    Started s({c});
    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    const std::string url = "http://127.0.0.1:" + std::to_string(s.sim.PortOf("cam")) + "/cgi-bin/cardctrl?i=1";
    ReplyTimes times;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnTimedHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &times);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnTimedBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &times);
    // Bounds the test if the simulator stalls.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    times.start = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    ASSERT_EQ(code, CURLE_OK);
    EXPECT_EQ(times.body.substr(0, 6), "sdst=1");
    EXPECT_GE(times.headDone - times.start, milliseconds(300));
    // Checked against 350 ms, 50 ms below the configured 400.
    EXPECT_GE(times.firstBodyByte - times.headDone, milliseconds(350));
}

// The order matters: the mount runs before the information request, so the state read at the end
// is 2.
TEST(SimulatorRequests, LibcurlReadsEveryRequestType)
{
    CameraConfig c = OpenCamera();
    c.auth = Auth::Digest;
    Started s({c});
    const uint16_t port = s.sim.PortOf("cam");
    CurlReply settings = CurlGet(port, "/admin/-set-?el=*", "root", "pass");
    EXPECT_EQ(settings.code, CURLE_OK);
    EXPECT_EQ(settings.status, 200);
    EXPECT_NE(settings.body.find("Valra00=OCL-D110\r\n"), std::string::npos);
    CurlReply mount = CurlGet(port, "/cgi-bin/cardctrl?m=1", "root", "pass");
    EXPECT_EQ(mount.status, 200);
    EXPECT_EQ(mount.body, "R0\r\n");
    CurlReply info = CurlGet(port, "/cgi-bin/cardctrl?i=1", "root", "pass");
    EXPECT_EQ(info.status, 200);
    EXPECT_EQ(info.body.substr(0, 6), "sdst=2");
}

TEST(SimulatorLifecycle, RefusesAddressesOutsideLoopback)
{
    for (const char* address : {"0.0.0.0", "192.168.1.10", "::", "10.0.0.1", "localhost", "128.0.0.1"}) {
        CameraConfig c = OpenCamera();
        c.address = address;
        Simulator sim({c});
        std::string error;
        EXPECT_FALSE(sim.Start(&error)) << address;
        // The error text must name the reason.
        EXPECT_NE(error.find("loopback"), std::string::npos) << error;
    }
}

TEST(SimulatorLifecycle, ServesOtherLoopbackAddressesAndIpv6)
{
    CameraConfig a = OpenCamera("a");
    a.address = "127.0.0.2";
    Started s({a});
    EXPECT_EQ(
        RawExchange(s.sim.PortOf("a"), GetRequest("/cgi-bin/cardctrl?i=1"), 5000, 1 << 20, "127.0.0.2").StatusLine(),
        "HTTP/1.1 200 OK");

    CameraConfig v6 = OpenCamera("v6");
    v6.address = "::1";
    Simulator sim({v6});
    std::string error;
    if (!sim.Start(&error))
        GTEST_SKIP() << "no IPv6 loopback here: " << error;
    EXPECT_EQ(RawExchange(sim.PortOf("v6"), GetRequest("/cgi-bin/cardctrl?i=1"), 5000, 1 << 20, "::1").StatusLine(),
              "HTTP/1.1 200 OK");
}

TEST(SimulatorLifecycle, DuplicateNamesAndBusyPortsFailAndLeaveNothingListening)
{
    // Two cameras with one name must be refused at Start.
    Simulator dup({OpenCamera("x"), OpenCamera("x")});
    std::string error;
    EXPECT_FALSE(dup.Start(&error));
    // The duplicate name is quoted in the error.
    EXPECT_NE(error.find("\"x\""), std::string::npos) << error;

    Started first({OpenCamera("first")});
    CameraConfig free = OpenCamera("free");
    CameraConfig clash = OpenCamera("clash");
    // This port is already held by the other running simulator.
    clash.port = first.sim.PortOf("first");
    Simulator second({free, clash});
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(error.find("clash"), std::string::npos) << error;
    // "free" may have bound a port before "clash" failed. Its port is reset to 0, and nothing is
    // left listening.
    EXPECT_EQ(second.Camera("free").port, 0);  // not left listening under a port
}

TEST(SimulatorLifecycle, StopEndsSilentConnectionsAndStopsListening)
{
    CameraConfig c = OpenCamera();
    // A silent camera records the request but never answers, so the client waits until the
    // connection is ended.
    c.fault = Fault::Silent;
    Simulator sim({c});
    ASSERT_TRUE(sim.Start());
    const uint16_t port = sim.PortOf("cam");
    RawReply held;
    std::thread client([&] { held = RawExchange(port, GetRequest("/admin/-set-?el=*"), 60000); });
    // Waits until the request is recorded, so Stop runs while the connection is held open.
    ASSERT_TRUE(Eventually([&] { return sim.Requests().size() == 1; }));
    EXPECT_EQ(sim.ActiveConnections(), 1);
    sim.Stop();
    client.join();
    EXPECT_TRUE(held.connected);
    EXPECT_EQ(held.ending, Ending::Closed);
    // The client was connected, then saw the connection close with no bytes at all.
    EXPECT_EQ(held.bytes, "");
    EXPECT_EQ(sim.ActiveConnections(), 0);
    // The listening port no longer accepts connections.
    EXPECT_FALSE(RawExchange(port, GetRequest("/")).connected);
    sim.Stop();  // idempotent
}

TEST(SimulatorLifecycle, ServesManyConcurrentClients)
{
    std::vector<CameraConfig> fleet;
    for (int i = 0; i < 8; ++i) {
        CameraConfig c = OpenCamera("cam" + std::to_string(i));
        // Even-numbered cameras use Digest and odd ones use Basic, so both schemes run at the same
        // time.
        c.auth = i % 2 ? Auth::Basic : Auth::Digest;
        fleet.push_back(c);
    }
    Started s(fleet);
    std::vector<std::thread> clients;
    std::atomic<int> good{0};
    for (int i = 0; i < 8; ++i) {
        clients.emplace_back([&, i] {
            for (int k = 0; k < 5; ++k) {
                CurlReply r = CurlGet(s.sim.PortOf("cam" + std::to_string(i)), "/cgi-bin/cardctrl?i=1", "root", "pass");
                // A reply counts only if the transfer succeeded, the status is 200, and the body
                // starts with the inserted state.
                if (r.code == CURLE_OK && r.status == 200 && r.body.rfind("sdst=1", 0) == 0)
                    ++good;
            }
        });
    }
    for (auto& t : clients)
        t.join();
    // 8 clients times 5 requests each.
    EXPECT_EQ(good.load(), 40);
    // Each authenticated exchange is two requests: the challenge round first.
    EXPECT_EQ(s.sim.Requests().size(), 80u);
}

}  // namespace
}  // namespace camsim::test
