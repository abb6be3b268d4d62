#include "cli/InterruptPipe.h"

#include "core/run/RunStop.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// The system calls the handler on a thread it starts for each console
// event, so the handler may lock and wait, unlike a POSIX signal handler.
constexpr int kDoneEvent = 0;
// Closing the console ends the process once the handler returns, and at the
// latest a few seconds after the event. The camera in progress gets this
// long to finish; then it is given up, so that the log is written in time.
constexpr DWORD kCloseGraceMs = 2500;

std::mutex g_mutex;
std::condition_variable g_changed;
std::deque<int> g_events;  // signal numbers, or kDoneEvent
bool g_active = false;
// Set by InterruptPipe::HandStopsTo: the run the handler asks itself, how
// often it has, and the first event's signal.
RunStop* g_directStop = nullptr;
int g_directStops = 0;
int g_directFirstSignal = 0;

void Push(int event)
{
    {
        const std::lock_guard lock(g_mutex);
        // Every console event is a Ctrl+C to the run; the close event's two
        // give the camera in progress its grace, then give it up.
        if (g_directStop) {
            if (g_directFirstSignal == 0)
                g_directFirstSignal = event;
            if (++g_directStops == 1)
                g_directStop->Stop();
            else
                g_directStop->GiveUp();
            return;
        }
        g_events.push_back(event);
    }
    g_changed.notify_all();
}

BOOL WINAPI OnConsoleEvent(DWORD type)
{
    {
        const std::lock_guard lock(g_mutex);
        if (!g_active)
            return FALSE;
    }
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        Push(SIGINT);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        Push(SIGINT);
        ::Sleep(kCloseGraceMs);
        Push(SIGINT);
        // main() returns and ends the process while this thread waits here.
        ::Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

InterruptPipe::InterruptPipe() = default;

InterruptPipe::~InterruptPipe()
{
    if (!m_installed)
        return;
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    const std::lock_guard lock(g_mutex);
    g_active = false;
    g_events.clear();
}

bool InterruptPipe::Install()
{
    {
        const std::lock_guard lock(g_mutex);
        g_active = true;
    }
    // A process started with Ctrl+C ignored keeps ignoring it: the system
    // then calls no handler for it, as that setting is inherited.
    if (!::SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) {
        const std::lock_guard lock(g_mutex);
        g_active = false;
        return false;
    }
    m_installed = true;
    return true;
}

bool InterruptPipe::DeliverConsoleEvent(unsigned long type)
{
    return OnConsoleEvent(type) != FALSE;
}

void InterruptPipe::NotifyDone()
{
    Push(kDoneEvent);
}

InterruptPipe::Event InterruptPipe::Wait(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(g_mutex);
    if (!g_changed.wait_until(lock, deadline, [] { return !g_events.empty(); }))
        return Event::TimedOut;
    const int event = g_events.front();
    g_events.pop_front();
    if (event == kDoneEvent)
        return Event::Done;
    if (m_firstSignal == 0)
        m_firstSignal = event;
    m_lastSignal = event;
    return Event::Interrupt;
}

int InterruptPipe::FirstSignal() const
{
    const std::lock_guard lock(g_mutex);
    return m_firstSignal != 0 ? m_firstSignal : g_directFirstSignal;
}

void InterruptPipe::HandStopsTo(RunStop* stop, std::chrono::seconds hardStopGrace)
{
    // Windows has no SIGTERM or SIGHUP: the closing event's own grace holds.
    static_cast<void>(hardStopGrace);
    std::deque<int> earlier;
    {
        const std::lock_guard lock(g_mutex);
        g_directStop = nullptr;
        g_directStops = 0;
        std::swap(earlier, g_events);
    }
    if (!stop)
        return;
    {
        const std::lock_guard lock(g_mutex);
        g_directStop = stop;
    }
    // Events that came before count as well.
    for (const int event : earlier) {
        if (event != kDoneEvent)
            Push(event);
    }
}

StopSignalsBlocked::StopSignalsBlocked() = default;
StopSignalsBlocked::~StopSignalsBlocked() = default;
