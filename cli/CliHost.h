#pragma once

#include "cli/CameraSet.h"
#include "cli/RowPrinter.h"
#include "cli/RunReport.h"
#include "core/camera/CameraEntry.h"
#include "core/log/OperationLog.h"
#include "core/run/OperationRun.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

class StringTable;

// The command-line tool's side of a run: it hands the run its cameras,
// prints every row as the run makes it and, at the end, appends the log
// text to the log file. RunHost and LogView are called on the run's thread
// (see RunOperation in core/run/OperationRun.h); the announcements and the
// accessors may be called from any thread. The progress line is also
// redrawn by a ticker thread of its own while the run waits for cameras.
class CliRunHost final : public RunHost, public LogView
{
public:
    // progress: where the progress line is drawn and redrawn, or null (it
    // is only wanted on a terminal). An empty logPath writes no log file.
    CliRunHost(const StringTable& strings, CameraSet cameras, Operation operation, std::string logPath,
               RowPrinter& printer, std::ostream* progress);
    ~CliRunHost() override;

    // Called on the run's thread after the log file step, last of all.
    void SetFinishedCallback(std::function<void()> callback) { m_onFinished = std::move(callback); }

    // Ctrl+C, the run's Stop (see RunStop): says on notice, once, that the
    // cameras in progress finish first, so a user waiting on a slow camera
    // knows.
    void AnnounceStop(std::ostream* notice);
    // SIGTERM or SIGHUP, the run's Stop with a limit: says on notice, once,
    // that the cameras in progress get at most graceSeconds.
    void AnnounceHardStop(std::ostream* notice, int graceSeconds);
    // A second Ctrl+C, the run's GiveUp: says on notice, once, that the
    // camera in progress is given up.
    void AnnounceGiveUp(std::ostream* notice);

    // RunHost
    // Every camera of every camera file, more than the desktop list's 64 if
    // the files hold them.
    std::span<const CameraEntry> GetEntries() const override { return m_entries; }
    Operation GetRunOperation() const override { return m_runOperation; }
    OperationLog& GetLog() override { return m_log; }
    void CameraDone(std::size_t index, const CameraOutcome& outcome) override;
    void FinishRun() override;

    // LogView
    void ResetForRun() override;
    void AddRow(const LogRow& row) override;
    void SetCounter(const std::string& text) override;

    // After the run.
    bool LogWritten() const { return m_logWritten.load(); }
    bool CameraErrorSeen() const { return m_cameraError.load(); }
    bool Canceled() const { return m_canceled.load(); }
    // The log text that could not be written; empty after a good write.
    std::string UnwrittenLog() { return m_log.Pending().Snapshot(); }
    // Where each camera that got an error entry came from, and after a stop
    // each camera never contacted, in list order.
    std::vector<const CameraSource*> FailedCameras() const;
    // What every camera reported, and the run's times.
    RunReport Report() const;
    // The log file's path and why it could not be written.
    const std::string& LogPath() const { return m_logPath; }
    const std::string& LogFailureReason() const { return m_logFailure; }
    // The log file was held by another program (Windows).
    bool LogInUse() const { return m_logInUse; }

private:
    // Writes text on notice the first time only (announced notes it) and
    // clears the progress line first.
    void AnnounceOnce(bool& announced, std::ostream* notice, const char* text);
    // Prints the camera row that waits for its camera's outcome, if any.
    void PrintRowAwaitingOutcomeLocked(const CameraOutcome* outcome);
    void ClearProgressLocked();
    void DrawProgressLocked();
    void StartTicker();
    void StopTicker();

    std::vector<CameraEntry> m_entries;
    std::vector<CameraSource> m_sources;
    Operation m_runOperation;
    std::string m_logPath;
    std::string m_logFailure;  // written on the worker before FinishRun's callback
    bool m_logInUse = false;   // likewise
    OperationLog m_log;
    RowPrinter& m_printer;
    std::ostream* m_progress;
    std::function<void()> m_onFinished;

    mutable std::mutex m_outputMutex;  // guards everything below up to the atomics
    bool m_progressShown = false;
    bool m_stopAnnounced = false;
    bool m_giveUpAnnounced = false;
    int m_camerasLogged = 0;  // camera entries so far, the next one's index
    std::optional<LogRow> m_rowAwaitingOutcome;
    std::vector<int> m_failed;  // indexes of the cameras with an error entry
    std::chrono::steady_clock::time_point m_start;
    std::chrono::system_clock::time_point m_startWallClock;
    std::chrono::steady_clock::duration m_duration{};
    std::vector<LogCode> m_codes;           // by camera index, once logged
    std::vector<CameraOutcome> m_outcomes;  // by camera index, once logged
    bool m_ticking = false;
    std::condition_variable m_tickerWake;
    std::thread m_ticker;

    std::atomic<bool> m_logWritten{false};
    std::atomic<bool> m_cameraError{false};
    std::atomic<bool> m_canceled{false};
};
