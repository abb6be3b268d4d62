#pragma once

#include "core/camera/CameraEntry.h"
#include "core/camera/CardCodes.h"
#include "core/log/OperationLog.h"
#include "core/run/OperationRun.h"
#include "tests/support/RecordingLogView.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

class StringTable;

namespace fenrow::test {

// A run host without windows: the entries, the operation and a recording
// view. Counts the FinishRun calls and notes how many view calls had been
// made by then, so tests can check it came last. The entries, the operation
// and onFinish are plain fields for the test to set before the run.
class RecordingRunHost : public RunHost
{
public:
    explicit RecordingRunHost(const StringTable& strings);

    std::vector<CameraEntry> entries;
    Operation operation = Operation::AcquireInformation;

    std::span<const CameraEntry> GetEntries() const override { return entries; }
    Operation GetRunOperation() const override { return operation; }
    OperationLog& GetLog() override { return m_log; }
    void FinishRun() override;

    RecordingLogView& View() { return m_view; }
    int FinishCount() const;
    // Number of view events recorded when FinishRun was last called.
    std::size_t EventsAtFinish() const;
    // Waits until FinishRun has been called count times in all; false when
    // that did not happen within the given seconds.
    bool WaitForFinish(int count, int seconds);

    // Called on the worker inside FinishRun, before it is counted.
    std::function<void()> onFinish;

private:
    RecordingLogView m_view;
    OperationLog m_log;
    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    int m_finishCount = 0;
    std::size_t m_eventsAtFinish = 0;
};

}  // namespace fenrow::test
