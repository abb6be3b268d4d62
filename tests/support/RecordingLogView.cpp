/*
 * Records each LogView call as an Event in one list under m_mutex and answers tests by replaying
 * that list: Rows and Codes start over at each Reset, while Counters and ResetCount span every
 * run.
 */
#include "tests/support/RecordingLogView.h"

namespace fenrow::test {

void RecordingLogView::ResetForRun()
{
    std::lock_guard lock(m_mutex);
    m_events.push_back(Event{Kind::Reset, {}, {}});
}

void RecordingLogView::AddRow(const LogRow& row)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(Event{Kind::Row, row, {}});
    }
    // The lock is released first, so onRow can call Rows or Events without locking m_mutex twice.
    if (onRow)
        onRow(row);
}

void RecordingLogView::SetCounter(const std::string& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(Event{Kind::Counter, {}, text});
    }
    if (onCounter)
        onCounter(text);
}

std::vector<RecordingLogView::Event> RecordingLogView::Events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<LogRow> RecordingLogView::Rows() const
{
    std::lock_guard lock(m_mutex);
    std::vector<LogRow> rows;
    for (const Event& event : m_events) {
        // Replaying clears at each Reset: Reset, row A, Reset, row B gives just B.
        if (event.kind == Kind::Reset)
            rows.clear();
        else if (event.kind == Kind::Row)
            rows.push_back(event.row);
    }
    return rows;
}

std::vector<int> RecordingLogView::Codes() const
{
    // No lock here: Rows takes m_mutex itself.
    std::vector<int> codes;
    for (const LogRow& row : Rows())
        codes.push_back(static_cast<int>(row.code));
    return codes;
}

std::vector<std::string> RecordingLogView::Counters() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> counters;
    for (const Event& event : m_events) {
        // Counter texts are not cleared by Reset.
        if (event.kind == Kind::Counter)
            counters.push_back(event.text);
    }
    return counters;
}

int RecordingLogView::ResetCount() const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const Event& event : m_events)
        count += event.kind == Kind::Reset ? 1 : 0;
    return count;
}

}  // namespace fenrow::test
