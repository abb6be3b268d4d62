#include "core/run/ParallelRun.h"

#include "core/log/OperationLog.h"
#include "core/run/CameraOutcome.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// What the run's thread and its workers share; every member is guarded by
// mutex except the first three, which are set before the workers start and
// never written during the run.
struct SharedRun
{
    std::span<const CameraEntry> entries;
    Operation operation = Operation::Unmount;
    RunStopToken stop;

    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;         // the next camera a worker may take
    bool closed = false;  // no camera at or after next will be taken
    int awaited = -1;     // the camera whose outcome the run's thread waits for
    std::vector<std::optional<CameraOutcome>> outcomes;
};

// A worker's loop, on its own thread.
void WorkOnCameras(SharedRun& run)
{
    for (;;) {
        int index = 0;
        {
            std::lock_guard lock(run.mutex);
            // Looked at before each camera only, as in a one-at-a-time run:
            // a camera that was taken is always finished.
            if (!run.closed && (run.next >= static_cast<int>(run.entries.size()) || run.stop.stop.stop_requested()))
                run.closed = true;
            if (run.closed) {
                run.changed.notify_all();
                return;
            }
            index = run.next++;
        }
        CameraOutcome outcome =
            WorkOnCamera(run.entries[static_cast<std::size_t>(index)], run.operation, run.stop.giveUp);
        bool awaited = false;
        {
            std::lock_guard lock(run.mutex);
            run.outcomes[static_cast<std::size_t>(index)] = outcome;
            awaited = index == run.awaited;
        }
        // The entries are logged in list order: waking the run's thread for
        // any other camera would only put it back to sleep, a context switch
        // per camera for nothing.
        if (awaited)
            run.changed.notify_all();
    }
}

}  // namespace

bool RunCamerasInParallel(OperationLog& log, std::span<const CameraEntry> entries, Operation operation, int jobs,
                          const RunStopToken& stop, const OutcomeListener& listener)
{
    const int count = static_cast<int>(entries.size());
    SharedRun run;
    run.entries = entries;
    run.operation = operation;
    run.stop = stop;
    run.outcomes.resize(entries.size());

    std::vector<std::thread> workers;
    const int wanted = std::clamp(jobs, 1, std::max(count, 1));
    workers.reserve(static_cast<std::size_t>(wanted));
    for (int k = 0; k < wanted; ++k) {
        try {
            workers.emplace_back(WorkOnCameras, std::ref(run));
        } catch (const std::exception&) {
            // Fewer workers only make the run slower.
            break;
        }
    }
    if (workers.empty())
        return false;
    // Whichever way this function is left, no camera is taken any more and
    // every worker is joined: a thread left joinable would end the process.
    struct JoinAtExit
    {
        SharedRun& run;
        std::vector<std::thread>& workers;
        ~JoinAtExit()
        {
            {
                std::lock_guard lock(run.mutex);
                run.closed = true;
            }
            for (std::thread& worker : workers)
                worker.join();
        }
    } joinAtExit{run, workers};

    for (int i = 0; i < count; ++i) {
        CameraOutcome outcome;
        {
            std::unique_lock lock(run.mutex);
            const auto index = static_cast<std::size_t>(i);
            run.awaited = i;
            run.changed.wait(lock, [&] { return run.outcomes[index].has_value() || (run.closed && i >= run.next); });
            if (!run.outcomes[index])
                break;  // stopped before this camera was taken
            outcome = *run.outcomes[index];
        }
        // The log and its view are called on this thread only, outside the
        // lock, so that a slow view never holds up the workers.
        log.SetCounter(i + 1, count);
        AddOutcomeEntry(log, entries[static_cast<std::size_t>(i)].host, outcome);
        if (listener)
            listener(static_cast<std::size_t>(i), outcome);
    }
    return true;
}
