#pragma once

#include "core/camera/CardCodes.h"
#include "core/log/LogEntry.h"
#include "core/log/PendingLog.h"
#include "core/platform/ThreadCheck.h"

#include <string>

class StringTable;

// Where log rows are shown: the log window's list, the command-line tool's
// table, a test's recorder. Called through OperationLog on the run's thread
// (see RunOperation in core/run/OperationRun.h); an implementation that owns
// a window applies each call on the window thread and returns only when it
// has been applied, so rows appear in order.
class LogView
{
public:
    virtual ~LogView() = default;
    // Start of a run: empty the rows and attach the log icons.
    virtual void ResetForRun() = 0;
    virtual void AddRow(const LogRow& row) = 0;
    // The "k / n" counter.
    virtual void SetCounter(const std::string& text) = 0;
};

// The log of the current run: builds entries for the run, shows them
// through the view and keeps the pending log text. The builders, SetCounter
// and ResetForRun are for the run's thread only (see RunOperation in
// core/run/OperationRun.h); ResetForRun starts a run. Pending() is for any
// thread.
class OperationLog
{
public:
    // strings: the table of every text of the entries, the error texts
    // (ErrorEntryText) included.
    OperationLog(const StringTable& strings, LogView& view);

    void AddRunEntry(LogCode code, const std::string& host);
    void AddErrorEntry(LogCode code, const std::string& host);
    void AddCardSuccessEntry(const std::string& host, Operation operation);
    void AddCardFailureEntry(CardResult cameraResult, const std::string& host, Operation operation);
    void AddCardInfoEntry(const std::string& host, CardState cardState, int totalCapacity, int usedCapacity,
                          int recordingModes);
    void AddEntry(const LogEntry& entry);

    // "%d / %d" with the 1-based camera position and the camera count.
    void SetCounter(int position, int count);
    void ResetForRun();

    PendingLog& Pending() { return m_pendingLog; }
    const StringTable& Strings() const { return m_strings; }

private:
    static LogEntry RunEntry(LogCode code, const std::string& host, const StringTable& strings);

    const StringTable& m_strings;
    LogView& m_view;
    ThreadCheck m_runThread;  // bound by ResetForRun
    PendingLog m_pendingLog;
};
