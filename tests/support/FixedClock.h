#pragma once

#include "core/platform/Platform.h"

namespace fenrow::test {

// Replaces the core's local-time clock while the object lives, so that log
// rows and lines carry a known time. One at a time per process.
class FixedClock
{
public:
    explicit FixedClock(const fenrow::platform::LocalTime& time);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    // Moves the clock; safe while another thread reads it.
    void Set(const fenrow::platform::LocalTime& time);
};

}  // namespace fenrow::test
