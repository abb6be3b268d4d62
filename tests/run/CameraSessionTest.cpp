// A camera's settings query and card request share one HTTP session: the
// card request goes out with curl's credentials ahead on the settings
// query's Digest nonce, and every kind of camera still gets its entry.
#include "core/camera/HttpTimeouts.h"
#include "core/run/OperationRun.h"
#include "tests/run/SimulatedFleet.h"
#include "tests/support/English.h"
#include "tests/support/RecordingRunHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using camsim::Auth;
using camsim::CameraConfig;
using camsim::NonceUse;
using fenrow::test::English;
using fenrow::test::HealthyCamera;
using fenrow::test::RecordingRunHost;
using fenrow::test::SimulatedFleet;

constexpr char kAddress[] = "127.0.0.23";
constexpr char kSettingsLine[] = "GET /admin/-set-?el=* HTTP/1.1";
constexpr char kMountLine[] = "GET /cgi-bin/cardctrl?m=1 HTTP/1.1";

struct SessionCase
{
    const char* name;
    std::function<void(CameraConfig&)> configure;
    int code;  // the camera's log entry for a mount
    // Every request the camera received, in order: its request line and
    // whether it passed authentication.
    std::vector<std::pair<const char*, bool>> requests;
    const char* ahead;  // in the Authorization of the first card request; "" none
};

// clang-format off
const SessionCase kCases[] = {
    // Settings query, its challenge answered, then the card request at once
    // with the nonce count one up: three exchanges.
    {"DigestTakingTheNonceAgain", [](CameraConfig&) {}, 9,
     {{kSettingsLine, false}, {kSettingsLine, true}, {kMountLine, true}}, "nc=00000002"},
    // The card request's credentials sent ahead are refused with a fresh
    // challenge, which the request answers.
    {"DigestWithSingleUseNonces", [](CameraConfig& c) { c.nonceUse = NonceUse::SingleUse; }, 9,
     {{kSettingsLine, false}, {kSettingsLine, true}, {kMountLine, false}, {kMountLine, true}}, "nc=00000002"},
    // One fresh answer to a stale challenge, then the refusal of the
    // password: two requests, and the camera's entry says so.
    {"DigestCallingEveryNonceStale", [](CameraConfig& c) { c.nonceUse = NonceUse::Stale; }, 302,
     {{kSettingsLine, false}, {kSettingsLine, false}}, ""},
    {"Basic", [](CameraConfig& c) { c.auth = Auth::Basic; }, 9,
     {{kSettingsLine, false}, {kSettingsLine, true}, {kMountLine, true}}, "Basic "},
    {"NoAuthentication", [](CameraConfig& c) { c.auth = Auth::None; }, 9,
     {{kSettingsLine, true}, {kMountLine, true}}, ""},
};
// clang-format on

void PrintTo(const SessionCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraSession : public ::testing::TestWithParam<SessionCase>
{
protected:
    void SetUp() override { SetHttpTimeoutsForTesting(HttpTimeouts{1500, 0, 1500}); }
    void TearDown() override { ResetHttpTimeoutsForTesting(); }
};

std::string AuthorizationOf(const camsim::RecordedRequest& request)
{
    for (const auto& [name, value] : request.headers) {
        if (name == "Authorization")
            return value;
    }
    return "";
}

TEST_P(CameraSession, ExchangesAndEntryOfOneCamera)
{
    const SessionCase& c = GetParam();
    CameraConfig camera = HealthyCamera("cam", kAddress);
    camera.cardState = camsim::CardState::kInserted;
    c.configure(camera);
    SimulatedFleet fleet({camera});
    ASSERT_TRUE(fleet.Started()) << fleet.Error();

    RecordingRunHost host(English());
    host.entries = fleet.Entries();
    host.operation = Operation::Mount;
    RunOperation(host);

    EXPECT_EQ((std::vector<int>{1, c.code, 2}), host.View().Codes());
    const auto requests = fleet.Simulator().RequestsOf("cam");
    std::vector<std::pair<std::string, bool>> seen;
    for (const auto& request : requests)
        seen.emplace_back(request.requestLine, request.authenticated);
    const std::vector<std::pair<std::string, bool>> expected(c.requests.begin(), c.requests.end());
    EXPECT_EQ(expected, seen);
    // Every request's header lines as they always were, the credentials
    // aside, and the card request's first try with what curl sent ahead of
    // any challenge.
    for (const auto& request : requests) {
        std::vector<std::string> names;
        for (const auto& header : request.headers) {
            if (header.first != "Authorization")
                names.push_back(header.first);
        }
        EXPECT_EQ((std::vector<std::string>{"Host", "User-Agent", "Connection", "Cache-control"}), names)
            << request.rawHead;
        EXPECT_NE(request.rawHead.find("\r\nUser-Agent: http client for qn \r\nConnection: close\r\n"
                                       "Cache-control: no-cache, no-store\r\n"),
                  std::string::npos)
            << request.rawHead;
        if (request.requestLine != kMountLine)
            continue;
        const std::string authorization = AuthorizationOf(request);
        if (*c.ahead == '\0')
            EXPECT_EQ("", authorization);
        else
            EXPECT_NE(std::string::npos, authorization.find(c.ahead)) << authorization;
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraSession, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
