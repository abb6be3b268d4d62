/*
 * The console handler sets a flag under the mutex and wakes every waiter. WaitForStopRequest
 * sleeps on the condition variable until the flag is set. The flag is never cleared.
 */
#include "tools/camsim/StopRequest.h"

#include <windows.h>

#include <condition_variable>
#include <mutex>

namespace camsim {

namespace {

std::mutex g_mutex;
std::condition_variable g_requested;
bool g_stopRequested = false;

// Runs on a thread the system starts for the console event.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        // FALSE passes other events on to the next handler.
        return FALSE;
    }
    {
        std::lock_guard lock(g_mutex);
        g_stopRequested = true;
    }
    g_requested.notify_all();
    return TRUE;
}

}  // namespace

void PrepareForStopRequest()
{
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void WaitForStopRequest()
{
    std::unique_lock lock(g_mutex);
    g_requested.wait(lock, [] { return g_stopRequested; });
}

}  // namespace camsim
