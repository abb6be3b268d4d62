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
void RunCamerasInTurn(OperationLog& log, std::span<const CameraEntry> entries, Operation operation,
                      const RunStopToken& stop, const OutcomeListener& listener)
{
    const int count = static_cast<int>(entries.size());
    for (int i = 0; i < count; ++i) {
        // Looked at before each camera only: the camera in progress is
        // always finished and logged.
        if (stop.stop.stop_requested())
            break;
        log.SetCounter(i + 1, count);

        // The same path from a camera to its entry as a run with several
        // jobs takes.
        const CameraEntry& entry = entries[static_cast<std::size_t>(i)];
        const CameraOutcome outcome = WorkOnCamera(entry, operation, stop.giveUp);
        AddOutcomeEntry(log, entry.host, outcome);
        listener(static_cast<std::size_t>(i), outcome);
    }
}

}  // namespace

void RunOperation(RunHost& host, const RunOptions& options, const RunStopToken& stop)
{
    OperationLog& log = host.GetLog();
    bool ended = false;
    try {
        log.ResetForRun();
        log.AddRunEntry(LogCode::Started, "");

        const std::span<const CameraEntry> entries = host.GetEntries();
        const Operation operation = host.GetRunOperation();

        const OutcomeListener listener = [&host](std::size_t index, const CameraOutcome& outcome) {
            host.CameraDone(index, outcome);
        };
        const int jobs = std::clamp(options.jobs, 1, kMaxJobs);
        if (jobs == 1 || entries.size() <= 1 || !RunCamerasInParallel(log, entries, operation, jobs, stop, listener))
            RunCamerasInTurn(log, entries, operation, stop, listener);

        // Read again: a stop during the last camera still ends the run as
        // canceled.
        log.AddRunEntry(stop.stop.stop_requested() ? LogCode::Canceled : LogCode::Completed, "");
        ended = true;
    } catch (const std::exception&) {
        // Out of memory while logging: the run ends here, as a stopped one,
        // and what was logged still goes to the host.
    }
    if (!ended) {
        try {
            log.AddRunEntry(LogCode::Canceled, "");
        } catch (const std::exception&) {
            // Without even that line, the lines before it are still written.
        }
    }
    host.FinishRun();
}

int JobsForDescriptors(int jobs, long freeDescriptors)
{
    if (freeDescriptors < 0)
        return jobs;
    const long room = (freeDescriptors - kDescriptorsKeptFree) / kDescriptorsPerJob;
    return static_cast<int>(std::clamp<long>(room, 1, std::max(jobs, 1)));
}

RunWorker::RunWorker()
{
    m_owner.Bind();
}

RunWorker::~RunWorker()
{
    m_owner.Check();
    Join();
}

bool RunWorker::StartRun(RunHost& host, const RunOptions& options)
{
    m_owner.Check();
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
    m_owner.Check();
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
