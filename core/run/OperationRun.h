#pragma once

#include "core/camera/CameraEntry.h"
#include "core/camera/CardCodes.h"
#include "core/platform/ThreadCheck.h"
#include "core/run/CameraOutcome.h"
#include "core/run/RunStop.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

class OperationLog;

// What a run needs of the window (or tool) that started it. Every call comes
// from the run's thread, in the order RunOperation gives. An interface
// because three hosts exist: the desktop's main window, the command-line
// tool's CliRunHost and the tests' RecordingRunHost.
class RunHost
{
public:
    virtual ~RunHost() = default;
    // The cameras of the run, in list order.
    virtual std::span<const CameraEntry> GetEntries() const = 0;
    virtual Operation GetRunOperation() const = 0;
    virtual OperationLog& GetLog() = 0;
    // Right after each camera's entry: what the camera answered, for a host
    // that wants the figures behind the entry's texts. index: the camera's
    // place in GetEntries(). Keeps nothing unless a host says otherwise.
    virtual void CameraDone(std::size_t index, const CameraOutcome& outcome)
    {
        (void)index;
        (void)outcome;
    }
    // The run's last act.
    virtual void FinishRun() = 0;
};

// The most cameras one run works on at once.
inline constexpr int kMaxJobs = 64;

// Descriptors one job may hold at once: its camera's socket and the pair of
// its name resolver. The jobs share one transfer loop, whose wake-up pair is
// counted among the descriptors kept free.
inline constexpr int kDescriptorsPerJob = 3;
// Descriptors a run keeps for its files (camera files, the log, the failed
// cameras), the wake-up pair of its transfer loop and whatever else the
// process opens meanwhile.
inline constexpr int kDescriptorsKeptFree = 10;

// The most of jobs that freeDescriptors leave room for, at least 1: a job
// that found no descriptor would log a healthy camera as unreachable.
// freeDescriptors: see FreeDescriptorCount in core/platform/Process.h.
[[nodiscard]] int JobsForDescriptors(int jobs, long freeDescriptors);

// How a run works through the host's cameras. The desktop application keeps
// the defaults: one camera at a time.
struct RunOptions
{
    // Cameras worked on at once, 1 to kMaxJobs. 1 works on every camera on
    // the run's own thread, one after another.
    int jobs = 1;
};

// The run over all cameras: 001, one entry per camera in list order, then
// 002, or 003 after a stop, then host.FinishRun(). stop: the stop of this run
// (see RunStop); a run without one runs to its end.
//
// Threads, for the whole run. The calling thread is the run's thread. It
// makes every call of the host, of the host's log and so of the log's view,
// in this order: GetLog, the log's reset and 001, GetEntries,
// GetRunOperation, per camera in list order the counter, its entry and
// CameraDone, 002 or 003, and FinishRun last. The entries and the operation stay unchanged
// from the start until FinishRun. With options.jobs above 1 it also starts
// one transfer thread for the cameras themselves (RunCamerasInParallel) and
// joins it before 002 or 003; that thread only reads the entries and talks
// to cameras, never to the host or the log. Anyone may ask the run to stop, through the
// RunStop behind stop.
void RunOperation(RunHost& host, const RunOptions& options = {}, const RunStopToken& stop = {});

// Starts RunOperation on a thread of its own, which becomes the run's
// thread, and returns at once. StartRun, Join and the destructor are called
// on the thread that owns the host (the window thread).
//
// StartRun first joins the workers of earlier runs that have already passed
// FinishRun, so it never waits for a run in progress (the worker may be
// waiting for the window thread inside FinishRun). False when no thread can
// be started: nothing was called on the host then, and the host must give
// its commands back itself. Join and the destructor wait for every worker,
// so a host that outlives its runner is never called after it is gone; they
// must not be called while a run in progress waits for the calling thread.
class RunWorker
{
public:
    RunWorker();
    ~RunWorker();
    RunWorker(const RunWorker&) = delete;
    RunWorker& operator=(const RunWorker&) = delete;

    [[nodiscard]] bool StartRun(RunHost& host, const RunOptions& options = {});
    void Join();

    // Stop and GiveUp (see RunStop) of the run started last; nothing for a
    // run that has ended. Any thread.
    void RequestStop();
    void GiveUpCamerasInProgress();

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;  // set after RunOperation returned
    };

    void ReapFinished();

    std::mutex m_mutex;
    std::vector<Worker> m_workers;
    RunStop m_stop;       // of the run started last
    ThreadCheck m_owner;  // the thread that owns the host
};
