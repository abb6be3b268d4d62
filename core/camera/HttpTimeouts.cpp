/*
 * Holds the client's time-outs in one shared value behind a mutex, so any thread reads a whole
 * copy while tests replace it.
 */
#include "core/camera/HttpTimeouts.h"

#include <mutex>

namespace {

std::mutex g_timeoutsMutex;
HttpTimeouts g_timeouts;

}  // namespace

HttpTimeouts CurrentHttpTimeouts()
{
    std::lock_guard lock(g_timeoutsMutex);
    return g_timeouts;
}

void SetHttpTimeoutsForTesting(const HttpTimeouts& timeouts)
{
    std::lock_guard lock(g_timeoutsMutex);
    g_timeouts = timeouts;
}

void ResetHttpTimeoutsForTesting()
{
    std::lock_guard lock(g_timeoutsMutex);
    // Back to the defaults that HttpTimeouts declares.
    g_timeouts = HttpTimeouts{};
}
