#include "core/camera/ReceiveIdleClock.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using Clock = ReceiveIdleClock::Clock;

const Clock::time_point t0 = Clock::time_point() + std::chrono::hours(1);

TEST(ReceiveIdleClock, StandsStillUntilTheRequestGoesOut)
{
    ReceiveIdleClock clock(milliseconds(20000));
    EXPECT_FALSE(clock.Expired(t0 + std::chrono::hours(1)));
}

TEST(ReceiveIdleClock, ExpiresAfterAWholeTimeOutWithoutActivity)
{
    ReceiveIdleClock clock(milliseconds(20000));
    clock.OnActivity(t0);
    EXPECT_FALSE(clock.Expired(t0 + milliseconds(19999)));
    EXPECT_TRUE(clock.Expired(t0 + milliseconds(20000)));
}

TEST(ReceiveIdleClock, EveryActivityStartsTheTimeOutAgain)
{
    // Head after 12 s, body 12 s later: 24 s in all, never 20 s idle.
    ReceiveIdleClock clock(milliseconds(20000));
    clock.OnActivity(t0);
    clock.OnActivity(t0 + milliseconds(12000));
    EXPECT_FALSE(clock.Expired(t0 + milliseconds(24000)));
    clock.OnActivity(t0 + milliseconds(24000));
    EXPECT_FALSE(clock.Expired(t0 + milliseconds(43999)));
    EXPECT_TRUE(clock.Expired(t0 + milliseconds(44000)));
}

TEST(ReceiveIdleClock, ConnectingStopsItUntilTheNextActivity)
{
    // The answer to a challenge goes out on a new connection, which has a
    // time-out of its own.
    ReceiveIdleClock clock(milliseconds(1000));
    clock.OnActivity(t0);
    clock.OnConnecting();
    EXPECT_FALSE(clock.Expired(t0 + milliseconds(5000)));
    clock.OnActivity(t0 + milliseconds(5000));
    EXPECT_FALSE(clock.Expired(t0 + milliseconds(5999)));
    EXPECT_TRUE(clock.Expired(t0 + milliseconds(6000)));
}

}  // namespace
