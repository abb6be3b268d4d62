#pragma once

#include "core/log/OperationLog.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fenrow::test {

// An LogView that keeps every call in order. Calls may come from a run's
// worker while a test thread reads; all members are safe for that.
class RecordingLogView : public LogView
{
public:
    enum class Kind {
        Reset,
        Row,
        Counter,
    };
    struct Event
    {
        Kind kind = Kind::Reset;
        LogRow row;        // Kind::Row
        std::string text;  // Kind::Counter
    };

    void ResetForRun() override;
    void AddRow(const LogRow& row) override;
    void SetCounter(const std::string& text) override;

    std::vector<Event> Events() const;
    // The rows since the last ResetForRun, as a list window would show them.
    std::vector<LogRow> Rows() const;
    // The codes of Rows(), in order.
    std::vector<int> Codes() const;
    std::vector<std::string> Counters() const;
    int ResetCount() const;

    // Called on the caller's thread after a call is recorded, for example to
    // press Stop while a given camera is in progress. Set before a run.
    std::function<void(const LogRow&)> onRow;
    std::function<void(const std::string&)> onCounter;

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

}  // namespace fenrow::test
