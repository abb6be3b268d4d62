// The answer to a Digest challenge goes out on a new connection, and while it
// connects only the connect time-out counts: the receive time-out's clock
// stands still until a byte moves again. A private network delays that
// second connect by about a second (its first SYN is dropped), between the
// two time-outs of each case, so that a clock left running, or one time-out
// taken for the other, turns the outcome round.

#include "tests/camera/SimulatorFixture.h"
#include "tests/support/PrivateNetwork.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using camsim::Auth;

struct SlowConnectCase
{
    const char* label;
    long connectMs;
    long receiveMs;
    HttpCode send;
    std::size_t authenticatedRequests;
};

using SlowSecondConnect = SimulatorTest;

TEST_F(SlowSecondConnect, IsBoundedByTheConnectTimeOutAlone)
{
    ASSERT_EQ(PrivateNetworkProblem(), "");
    const SlowConnectCase cases[] = {
        {"connectLongerThanTheDelay", 8000, 300, HttpCode::Ok, 1},
        {"connectShorterThanTheDelay", 300, 8000, HttpCode::SendFailed, 0},
    };
    for (const SlowConnectCase& c : cases) {
        SetHttpTimeoutsForTesting({c.connectMs, 0, c.receiveMs});
        ASSERT_TRUE(Start(Camera(Auth::Digest)));
        ASSERT_EQ(DelaySecondConnectTo(m_entry.port), "");

        const auto start = Clock::now();
        const GetOutcome outcome = HttpGet(m_entry, "/admin/-set-?el=*", ReadKind::Body);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

        EXPECT_EQ(outcome.send, c.send) << c.label;
        if (c.send == HttpCode::Ok) {
            EXPECT_EQ(outcome.read, HttpCode::Ok) << c.label;
            EXPECT_EQ(outcome.body.rfind("Status=0\r\n", 0), 0u) << c.label;
            // Without a second connect slower than the receive time-out the
            // case would show nothing.
            EXPECT_GE(took.count(), 900) << c.label;
        }
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 1 + c.authenticatedRequests) << c.label;
        EXPECT_FALSE(requests[0].authenticated) << c.label;
        if (c.authenticatedRequests == 1) {
            EXPECT_TRUE(requests[1].authenticated) << c.label;
        }
    }
}

}  // namespace
