#include "core/run/ParallelRun.h"

#include "core/camera/TransferLoop.h"
#include "core/log/OperationLog.h"
#include "core/platform/Task.h"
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

// What the run's thread and its transfer thread share; every member is
// guarded by mutex except the first three, which are set before the
// transfer thread starts and never written during the run.
struct SharedRun
{
    std::span<const CameraEntry> entries;
    Operation operation = Operation::Unmount;
    RunStopToken stop;

    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;         // the next camera the transfer thread may take
    bool closed = false;  // no camera at or after next will be taken
    int awaited = -1;     // the camera whose outcome the run's thread waits for
    std::vector<std::optional<CameraOutcome>> outcomes;
};

// One camera in flight on the transfer thread.
struct Slot
{
    int index = -1;  // -1: free
    Task<CameraOutcome> task;
};

// The transfer thread: keeps up to jobs cameras in flight on one loop,
// taking the next camera in list order whenever one ends, until the list is
// done or the run stopped and every camera taken has ended.
class CameraDriver
{
public:
    CameraDriver(SharedRun& run, std::vector<Slot>& slots) : m_run(run), m_slots(slots) {}

    void Run()
    {
        for (Slot& slot : m_slots)
            TakeNext(slot);
        for (;;) {
            bool busy = false;
            for (Slot& slot : m_slots) {
                // A camera that ends without a transfer (a host name that is
                // none) frees its slot at once for the next one.
                while (slot.index >= 0 && slot.task.Done())
                    Finish(slot);
                busy = busy || slot.index >= 0;
            }
            if (!busy)
                break;
            m_loop.RunOnce();
        }
        std::lock_guard lock(m_run.mutex);
        m_run.closed = true;
        m_run.changed.notify_all();
    }

private:
    // Takes the next camera into slot, unless the list is done or the run
    // stopped. Looked at before each camera only, as in a one-at-a-time
    // run: a camera that was taken is always finished.
    void TakeNext(Slot& slot)
    {
        for (;;) {
            {
                std::lock_guard lock(m_run.mutex);
                if (!m_run.closed &&
                    (m_run.next >= static_cast<int>(m_run.entries.size()) || m_run.stop.stop.stop_requested()))
                    m_run.closed = true;
                if (m_run.closed) {
                    slot.index = -1;
                    return;
                }
                slot.index = m_run.next++;
            }
            const CameraEntry& entry = m_run.entries[static_cast<std::size_t>(slot.index)];
            try {
                slot.task = WorkOnCameraOn(m_loop, entry, m_run.operation, m_run.stop.giveUp);
                slot.task.Start();
                return;
            } catch (const std::exception&) {
                // No memory for the camera's task: it could not be worked
                // on (301), as WorkOnCamera reports it, and the slot goes on
                // with the next camera.
                Store(slot.index, CameraOutcome{});
            }
        }
    }

    // Stores the outcome of slot's ended camera and takes the next one.
    void Finish(Slot& slot)
    {
        CameraOutcome outcome;
        try {
            outcome = slot.task.TakeResult();
        } catch (const std::exception&) {
            // WorkOnCameraOn keeps its failures as outcomes; should one
            // still come through, it reads as theirs do.
        }
        slot.task = {};
        Store(slot.index, outcome);
        slot.index = -1;
        TakeNext(slot);
    }

    void Store(int index, const CameraOutcome& outcome)
    {
        bool awaited = false;
        {
            std::lock_guard lock(m_run.mutex);
            m_run.outcomes[static_cast<std::size_t>(index)] = outcome;
            awaited = index == m_run.awaited;
        }
        // The entries are logged in list order: waking the run's thread for
        // any other camera would only put it back to sleep, a context switch
        // per camera for nothing.
        if (awaited)
            m_run.changed.notify_all();
    }

    SharedRun& m_run;
    std::vector<Slot>& m_slots;
    TransferLoop m_loop;
};

void DriveCameras(SharedRun& run, std::vector<Slot>& slots) noexcept
{
    CameraDriver(run, slots).Run();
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

    std::vector<Slot> slots(static_cast<std::size_t>(std::clamp(jobs, 1, std::max(count, 1))));
    std::thread transfers;
    try {
        transfers = std::thread(DriveCameras, std::ref(run), std::ref(slots));
    } catch (const std::exception&) {
        return false;
    }
    // Whichever way this function is left, no camera is taken any more and
    // the transfer thread is joined once the cameras it took have ended: a
    // thread left joinable would end the process.
    struct JoinAtExit
    {
        SharedRun& run;
        std::thread& thread;
        ~JoinAtExit()
        {
            {
                std::lock_guard lock(run.mutex);
                run.closed = true;
            }
            thread.join();
        }
    } joinAtExit{run, transfers};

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
        // lock, so that a slow view never holds up the transfers.
        log.SetCounter(i + 1, count);
        AddOutcomeEntry(log, entries[static_cast<std::size_t>(i)].host, outcome);
        if (listener)
            listener(static_cast<std::size_t>(i), outcome);
    }
    return true;
}
