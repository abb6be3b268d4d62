#include "cli/InterruptPipe.h"

#include <cerrno>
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

void OnStopSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int fd = g_interruptFd;
    if (fd >= 0) {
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

InterruptPipe::Event InterruptPipe::Wait()
{
    for (;;) {
        pollfd waitFor = {m_readFd, POLLIN, 0};
        const int ready = poll(&waitFor, 1, -1);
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
            return Event::Interrupt;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return Event::Done;
    }
}
