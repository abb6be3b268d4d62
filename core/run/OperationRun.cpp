#include "core/run/OperationRun.h"

#include "core/log/LogCodes.h"
#include "core/log/OperationLog.h"
#include "core/run/CameraOutcome.h"
#include "core/run/ParallelRun.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace {

// One camera after another on the run's own thread.
void RunCamerasInTurn(OperationLog& log, const CameraEntry* entries, int count, int operation, const RunStopToken& stop)
{
    for (int i = 0; i < count; ++i) {
        // Looked at before each camera only: the camera in progress is
        // always finished and logged.
        if (stop.stop.stop_requested())
            break;
        log.SetCounter(i + 1, count);

        // The same path from a camera to its entry as a run with several
        // jobs takes.
        AddOutcomeEntry(log, entries[i].host, WorkOnCamera(entries[i], operation, stop.giveUp));
    }
}

}  // namespace

void RunOperation(RunHost& host, const RunOptions& options, const RunStopToken& stop)
{
    OperationLog& log = host.GetLog();
    log.ResetForRun();
    log.AddRunEntry(LogCode::kStarted, "");

    const CameraEntry* entries = host.GetEntries();
    // The list never holds more than maxCameras; a larger count would read
    // past the host's entries.
    const int count = entries ? std::clamp(host.GetCameraCount(), 0, std::max(options.maxCameras, 0)) : 0;
    const int operation = host.GetRunOperation();

    const int jobs = std::clamp(options.jobs, 1, kMaxJobs);
    if (jobs == 1 || count <= 1 || !RunCamerasInParallel(log, entries, count, operation, jobs, stop))
        RunCamerasInTurn(log, entries, count, operation, stop);

    // Read again: a stop during the last camera still ends the run as
    // canceled.
    log.AddRunEntry(stop.stop.stop_requested() ? LogCode::kCanceled : LogCode::kCompleted, "");
    host.FinishRun();
}

RunWorker::~RunWorker()
{
    Join();
}

bool RunWorker::StartRun(RunHost& host, const RunOptions& options)
{
    ReapFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_mutex);
    // A new run, a new stop: a stop of the run before never carries over.
    m_stop = RunStop();
    try {
        // Room first, so that a started thread is always kept.
        m_workers.reserve(m_workers.size() + 1);
        std::thread thread([&host, options, done, stop = m_stop.Token()] {
            RunOperation(host, options, stop);
            done->store(true);
        });
        m_workers.push_back(Worker{std::move(thread), std::move(done)});
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void RunWorker::Join()
{
    std::vector<Worker> workers;
    {
        std::lock_guard lock(m_mutex);
        workers.swap(m_workers);
    }
    for (Worker& worker : workers) {
        if (worker.thread.joinable())
            worker.thread.join();
    }
}

void RunWorker::RequestStop()
{
    std::lock_guard lock(m_mutex);
    m_stop.Stop();
}

void RunWorker::GiveUpCamerasInProgress()
{
    std::lock_guard lock(m_mutex);
    m_stop.GiveUp();
}

void RunWorker::ReapFinished()
{
    std::vector<Worker> finished;
    {
        std::lock_guard lock(m_mutex);
        auto firstFinished = std::stable_partition(m_workers.begin(), m_workers.end(),
                                                   [](const Worker& worker) { return !worker.done->load(); });
        std::move(firstFinished, m_workers.end(), std::back_inserter(finished));
        m_workers.erase(firstFinished, m_workers.end());
    }
    // These threads have passed their last call of the host; joining them
    // waits only for their exit.
    for (Worker& worker : finished)
        worker.thread.join();
}
