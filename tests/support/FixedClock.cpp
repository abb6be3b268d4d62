/*
 * Installs ReadFixedTime as the core's clock. It reads a file-level time that Set changes under
 * g_clockMutex.
 */
#include "tests/support/FixedClock.h"

#include <mutex>

namespace fenrow::test {

namespace {

std::mutex g_clockMutex;
fenrow::platform::LocalTime g_fixedTime;

fenrow::platform::LocalTime ReadFixedTime()
{
    std::lock_guard lock(g_clockMutex);
    return g_fixedTime;
}

}  // namespace

FixedClock::FixedClock(const fenrow::platform::LocalTime& time)
{
    // The time is stored before the hook goes in, so no read sees the default-constructed
    // LocalTime.
    Set(time);
    fenrow::platform::SetClockForTesting(&ReadFixedTime);
}

FixedClock::~FixedClock()
{
    // Passing nullptr hands the clock back to the core.
    fenrow::platform::SetClockForTesting(nullptr);
}

void FixedClock::Set(const fenrow::platform::LocalTime& time)
{
    std::lock_guard lock(g_clockMutex);
    g_fixedTime = time;
}

}  // namespace fenrow::test
