#include "cli/InterruptPipe.h"

#include "core/run/RunStop.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Signal numbers are all below this byte, so it can never be mistaken for one.
constexpr unsigned char kDoneByte = 0xFF;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = static_cast<int>(sizeof kStopSignals / sizeof kStopSignals[0]);

volatile sig_atomic_t g_interruptFd = -1;
struct sigaction g_previousActions[kStopSignalCount];
bool g_taken[kStopSignalCount] = {};

// The run the handler asks itself (InterruptPipe::HandStopsTo), and what it
// has asked so far.
std::atomic<RunStop*> g_directStop{nullptr};
static_assert(std::atomic<RunStop*>::is_always_lock_free, "read in a signal handler");
volatile sig_atomic_t g_directStops = 0;
volatile sig_atomic_t g_directFirstSignal = 0;
volatile sig_atomic_t g_hardStopGraceSeconds = 0;
struct sigaction g_previousAlarm;

bool IsHardStop(int signalNumber)
{
    return signalNumber == SIGTERM || signalNumber == SIGHUP;
}

// What the waiting thread does with a stop signal, done by the handler (or,
// for a signal that was already in the pipe, with the signals blocked).
// RunStop's requests are std::stop_source::request_stop, which takes no lock
// but the source's own state when no std::stop_callback is registered, and
// this program registers none. The handlers block each other (sa_mask), so
// a request is never interrupted by another.
void AskDirectly(RunStop& stop, int signalNumber)
{
    if (signalNumber == SIGALRM) {
        stop.GiveUp();
        return;
    }
    if (g_directFirstSignal == 0)
        g_directFirstSignal = signalNumber;
    g_directStops = g_directStops + 1;
    if (g_directStops == 1) {
        stop.Stop();
        if (IsHardStop(signalNumber))
            alarm(static_cast<unsigned>(g_hardStopGraceSeconds));
    } else {
        stop.GiveUp();
    }
}

void OnStopSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int fd = g_interruptFd;
    if (RunStop* stop = g_directStop.load()) {
        AskDirectly(*stop, signalNumber);
    } else if (fd >= 0) {
        // A full pipe means signals are already waiting; dropping this one
        // loses no stop.
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

InterruptPipe::InterruptPipe() = default;

InterruptPipe::~InterruptPipe()
{
    if (m_installed) {
        HandStopsTo(nullptr, {});
        for (int i = 0; i < kStopSignalCount; ++i) {
            if (g_taken[i])
                sigaction(kStopSignals[i], &g_previousActions[i], nullptr);
            g_taken[i] = false;
        }
        g_interruptFd = -1;
    }
    if (m_readFd >= 0)
        close(m_readFd);
    if (m_writeFd >= 0)
        close(m_writeFd);
}

bool InterruptPipe::Install()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_readFd = fds[0];
    m_writeFd = fds[1];
    g_interruptFd = m_writeFd;

    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kStopSignals)
        sigaddset(&action.sa_mask, signalNumber);
    sigaddset(&action.sa_mask, SIGALRM);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kStopSignalCount; ++i) {
        struct sigaction current = {};
        if (sigaction(kStopSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        if (sigaction(kStopSignals[i], &action, &g_previousActions[i]) != 0)
            continue;
        g_taken[i] = true;
        m_installed = true;
    }
    if (!m_installed) {
        g_interruptFd = -1;
        close(m_readFd);
        close(m_writeFd);
        m_readFd = m_writeFd = -1;
        return false;
    }
    return true;
}

StopSignalsBlocked::StopSignalsBlocked()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signalNumber : kStopSignals)
        sigaddset(&signals, signalNumber);
    pthread_sigmask(SIG_BLOCK, &signals, &m_previous);
}

StopSignalsBlocked::~StopSignalsBlocked()
{
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

void InterruptPipe::NotifyDone()
{
    if (m_writeFd < 0)
        return;
    while (write(m_writeFd, &kDoneByte, 1) < 0 && errno == EINTR) {
    }
}

int InterruptPipe::FirstSignal() const
{
    return m_firstSignal != 0 ? m_firstSignal : static_cast<int>(g_directFirstSignal);
}

void InterruptPipe::HandStopsTo(RunStop* stop, std::chrono::seconds hardStopGrace)
{
    if (!m_installed)
        return;
    // Blocked, so that no signal is handled half way through the switch.
    const StopSignalsBlocked shield;
    sigset_t alarmSignal;
    sigemptyset(&alarmSignal);
    sigaddset(&alarmSignal, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarmSignal, nullptr);
    if (stop) {
        g_hardStopGraceSeconds = static_cast<sig_atomic_t>(hardStopGrace.count());
        g_directStops = 0;
        struct sigaction action = {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        for (const int signalNumber : kStopSignals)
            sigaddset(&action.sa_mask, signalNumber);
        action.sa_flags = SA_RESTART;
        sigaction(SIGALRM, &action, &g_previousAlarm);
        g_directStop.store(stop);
        // Signals that came before are in the pipe: they count as well.
        unsigned char byte = 0;
        while (read(m_readFd, &byte, 1) == 1) {
            if (byte != kDoneByte)
                AskDirectly(*stop, byte);
        }
    } else if (g_directStop.load()) {
        g_directStop.store(nullptr);
        alarm(0);
        // An alarm that came due while blocked here must not meet the
        // previous handling, which may end the process.
        const timespec now = {0, 0};
        while (sigtimedwait(&alarmSignal, nullptr, &now) == SIGALRM) {
        }
        sigaction(SIGALRM, &g_previousAlarm, nullptr);
    }
    // The shield restores the mask from before, SIGALRM's included.
}

InterruptPipe::Event InterruptPipe::Wait(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        int timeoutMs = -1;
        if (deadline != std::chrono::steady_clock::time_point::max()) {
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero())
                return Event::TimedOut;
            // Rounded up, so that the wait never ends before the deadline.
            timeoutMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        pollfd waitFor = {m_readFd, POLLIN, 0};
        const int ready = poll(&waitFor, 1, timeoutMs);
        if (ready < 0 && errno != EINTR)
            return Event::Done;
        if (ready <= 0)
            continue;
        unsigned char byte = 0;
        const ssize_t got = read(m_readFd, &byte, 1);
        if (got == 1) {
            if (byte == kDoneByte)
                return Event::Done;
            if (m_firstSignal == 0)
                m_firstSignal = byte;
            m_lastSignal = byte;
            return Event::Interrupt;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return Event::Done;
    }
}
