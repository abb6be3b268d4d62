/*
 * OnConnecting stops the clock; each OnActivity restarts it from now, and Expired and Deadline
 * both measure from that last activity.
 */
#include "core/camera/ReceiveIdleClock.h"

ReceiveIdleClock::ReceiveIdleClock(std::chrono::milliseconds limit) : m_limit(limit) {}

void ReceiveIdleClock::OnConnecting()
{
    m_running = false;
}

void ReceiveIdleClock::OnActivity(Clock::time_point now)
{
    m_running = true;
    m_lastActivity = now;
}

bool ReceiveIdleClock::Expired(Clock::time_point now) const
{
    // With the default 20000 ms, activity at t expires exactly at t + 20 s because the test is >=,
    // which is the time Deadline reports.
    return m_running && now - m_lastActivity >= m_limit;
}

std::optional<ReceiveIdleClock::Clock::time_point> ReceiveIdleClock::Deadline() const
{
    if (!m_running)
        return std::nullopt;
    return m_lastActivity + m_limit;
}
