#pragma once

#include <cstddef>
#include <mutex>
#include <string>

// The log lines not yet written to the log file. The run's thread appends;
// the Save command takes a copy and, once the copy is on disk, drops exactly
// that much from the front. One lock keeps an append and a take apart, so no
// line is lost or written twice.
class PendingLog
{
public:
    void Append(const std::string& line);
    std::string Snapshot() const;
    void DropFront(std::size_t byteCount);
    void Clear();
    bool Empty() const;

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};
