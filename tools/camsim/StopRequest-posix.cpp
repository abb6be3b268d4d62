#include "tools/camsim/StopRequest.h"

#include <csignal>
#include <pthread.h>

namespace camsim {

namespace {

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

void PrepareForStopRequest()
{
    // Every serving thread inherits the mask, so only sigwait receives them.
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void WaitForStopRequest()
{
    const sigset_t signals = StopSignals();
    int signal = 0;
    sigwait(&signals, &signal);
}

}  // namespace camsim
