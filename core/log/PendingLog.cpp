#include "core/log/PendingLog.h"

#include <algorithm>

void PendingLog::Append(const std::string& line)
{
    std::lock_guard lock(m_mutex);
    m_text += line;
}

std::string PendingLog::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

void PendingLog::DropFront(std::size_t byteCount)
{
    std::lock_guard lock(m_mutex);
    m_text.erase(0, std::min(byteCount, m_text.size()));
}

void PendingLog::Clear()
{
    std::lock_guard lock(m_mutex);
    m_text.clear();
}

bool PendingLog::Empty() const
{
    std::lock_guard lock(m_mutex);
    return m_text.empty();
}
