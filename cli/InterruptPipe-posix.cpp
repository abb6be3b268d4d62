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

volatile sig_atomic_t g_nInterruptFd = -1;
struct sigaction g_previousActions[kStopSignalCount];
bool g_bTaken[kStopSignalCount] = {};

void OnStopSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int fd = g_nInterruptFd;
    if (fd >= 0) {
        // A full pipe means signals are already waiting; dropping this one
        // loses no stop.
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

CInterruptPipe::CInterruptPipe() = default;

CInterruptPipe::~CInterruptPipe()
{
    if (m_bInstalled) {
        for (int i = 0; i < kStopSignalCount; ++i) {
            if (g_bTaken[i])
                sigaction(kStopSignals[i], &g_previousActions[i], nullptr);
            g_bTaken[i] = false;
        }
        g_nInterruptFd = -1;
    }
    if (m_nReadFd >= 0)
        close(m_nReadFd);
    if (m_nWriteFd >= 0)
        close(m_nWriteFd);
}

bool CInterruptPipe::Install()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_nReadFd = fds[0];
    m_nWriteFd = fds[1];
    g_nInterruptFd = m_nWriteFd;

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
        g_bTaken[i] = true;
        m_bInstalled = true;
    }
    if (!m_bInstalled) {
        g_nInterruptFd = -1;
        close(m_nReadFd);
        close(m_nWriteFd);
        m_nReadFd = m_nWriteFd = -1;
        return false;
    }
    return true;
}

CStopSignalsBlocked::CStopSignalsBlocked()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signalNumber : kStopSignals)
        sigaddset(&signals, signalNumber);
    pthread_sigmask(SIG_BLOCK, &signals, &m_previous);
}

CStopSignalsBlocked::~CStopSignalsBlocked()
{
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

void CInterruptPipe::NotifyDone()
{
    if (m_nWriteFd < 0)
        return;
    while (write(m_nWriteFd, &kDoneByte, 1) < 0 && errno == EINTR) {
    }
}

CInterruptPipe::Event CInterruptPipe::Wait()
{
    for (;;) {
        pollfd waitFor = {m_nReadFd, POLLIN, 0};
        const int ready = poll(&waitFor, 1, -1);
        if (ready < 0 && errno != EINTR)
            return Event::Done;
        if (ready <= 0)
            continue;
        unsigned char byte = 0;
        const ssize_t got = read(m_nReadFd, &byte, 1);
        if (got == 1) {
            if (byte == kDoneByte)
                return Event::Done;
            if (m_nFirstSignal == 0)
                m_nFirstSignal = byte;
            return Event::Interrupt;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return Event::Done;
    }
}
