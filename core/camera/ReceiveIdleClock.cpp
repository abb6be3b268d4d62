#include "core/camera/ReceiveIdleClock.h"

CReceiveIdleClock::CReceiveIdleClock(std::chrono::milliseconds limit) : m_limit(limit) {}

void CReceiveIdleClock::OnConnecting()
{
    m_bRunning = false;
}

void CReceiveIdleClock::OnActivity(Clock::time_point now)
{
    m_bRunning = true;
    m_lastActivity = now;
}

bool CReceiveIdleClock::Expired(Clock::time_point now) const
{
    return m_bRunning && now - m_lastActivity >= m_limit;
}
