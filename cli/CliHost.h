#pragma once

#include "cli/RowPrinter.h"
#include "core/camera/CameraEntry.h"
#include "core/log/OperationLog.h"
#include "core/run/CardResultMessages.h"
#include "core/run/OperationRun.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

class StringTable;

// The command-line tool's side of a run: it hands the run its cameras,
// prints every row as the run makes it and, at the end, appends the log
// text to the log file. The run calls IRunHost and ILogView on its worker
// thread; RequestStop and the accessors may be called from any thread.
class CCliRunHost final : public IRunHost, public ILogView
{
public:
    // progress: where the "k / n" line is drawn and redrawn, or null (it is
    // only wanted on a terminal).
    CCliRunHost(const StringTable& strings,
                std::vector<CameraEntry> entries,
                int operation,
                std::string logPath,
                IRowPrinter& printer,
                std::ostream* progress);

    // Called on the worker thread after the log file step, last of all.
    void SetFinishedCallback(std::function<void()> callback) { m_onFinished = std::move(callback); }

    // Ctrl+C: the camera in progress finishes, then the run ends with 003.
    // Says so on notice (once), so a user waiting on a slow camera knows.
    void RequestStop(std::ostream* notice);

    // IRunHost
    const CameraEntry* GetEntries() const override { return m_entries.data(); }
    int GetCameraCount() const override { return static_cast<int>(m_entries.size()); }
    int GetRunOperation() const override { return m_nRunOperation; }
    COperationLog& GetLog() override { return m_log; }
    void FinishRun() override;

    // ILogView
    void ResetForRun() override;
    void AddRow(const LogRow& row) override;
    void SetCounter(const std::string& text) override;

    // After the run.
    bool LogWritten() const { return m_bLogWritten.load(); }
    bool CameraErrorSeen() const { return m_bCameraError.load(); }
    bool Canceled() const { return m_bCanceled.load(); }
    // The log text that could not be written; empty after a good write.
    std::string UnwrittenLog() { return m_log.Pending().Snapshot(); }

private:
    void ClearProgressLocked();

    std::vector<CameraEntry> m_entries;
    int m_nRunOperation;
    std::string m_strLogPath;
    CardResultMessages m_messages;
    COperationLog m_log;
    IRowPrinter& m_printer;
    std::ostream* m_pProgress;
    std::function<void()> m_onFinished;

    std::mutex m_outputMutex;  // rows, progress and the stop notice share a terminal
    bool m_bProgressShown = false;
    bool m_bStopAnnounced = false;
    std::atomic<bool> m_bLogWritten{false};
    std::atomic<bool> m_bCameraError{false};
    std::atomic<bool> m_bCanceled{false};
};
