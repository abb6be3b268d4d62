/*
 * Counts FinishRun calls under m_mutex and wakes WaitForFinish through m_finished; the event total
 * is taken after onFinish, so view calls made by onFinish are included.
 */
#include "tests/support/RecordingRunHost.h"

#include <chrono>

namespace fenrow::test {

// m_view is declared before m_log, so it is built before m_log is built on it.
RecordingRunHost::RecordingRunHost(const StringTable& strings) : m_log(strings, m_view) {}

void RecordingRunHost::FinishRun()
{
    if (onFinish)
        onFinish();
    const std::size_t events = m_view.Events().size();
    {
        std::lock_guard lock(m_mutex);
        ++m_finishCount;
        m_eventsAtFinish = events;
    }
    m_finished.notify_all();
}

int RecordingRunHost::FinishCount() const
{
    std::lock_guard lock(m_mutex);
    return m_finishCount;
}

std::size_t RecordingRunHost::EventsAtFinish() const
{
    std::lock_guard lock(m_mutex);
    return m_eventsAtFinish;
}

bool RecordingRunHost::WaitForFinish(int count, int seconds)
{
    std::unique_lock lock(m_mutex);
    // The predicate also covers finishes counted before the wait began.
    return m_finished.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_finishCount >= count; });
}

}  // namespace fenrow::test
