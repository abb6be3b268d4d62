#include "tests/support/RecordingRunHost.h"

#include <chrono>

namespace fenrow::test {

CRecordingRunHost::CRecordingRunHost(const StringTable& strings)
    : m_messages(strings), m_log(strings, m_messages, m_view)
{}

void CRecordingRunHost::FinishRun()
{
    if (onFinish)
        onFinish();
    // A host's end of run clears the stop request, as the windows' does.
    m_log.ClearStop();
    const std::size_t events = m_view.Events().size();
    {
        std::lock_guard lock(m_mutex);
        ++m_nFinishCount;
        m_nEventsAtFinish = events;
    }
    m_finished.notify_all();
}

int CRecordingRunHost::FinishCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nFinishCount;
}

std::size_t CRecordingRunHost::EventsAtFinish() const
{
    std::lock_guard lock(m_mutex);
    return m_nEventsAtFinish;
}

bool CRecordingRunHost::WaitForFinish(int count, int seconds)
{
    std::unique_lock lock(m_mutex);
    return m_finished.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_nFinishCount >= count; });
}

}  // namespace fenrow::test
