#include "cli/InterruptPipe.h"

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

void Push(int event)
{
    {
        const std::lock_guard lock(g_mutex);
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

InterruptPipe::Event InterruptPipe::Wait()
{
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [] { return !g_events.empty(); });
    const int event = g_events.front();
    g_events.pop_front();
    if (event == kDoneEvent)
        return Event::Done;
    if (m_firstSignal == 0)
        m_firstSignal = event;
    return Event::Interrupt;
}

StopSignalsBlocked::StopSignalsBlocked() = default;
StopSignalsBlocked::~StopSignalsBlocked() = default;
