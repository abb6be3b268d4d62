/*
 * Makes SIGINT and the end of the run arrive as bytes on a nonblocking, close-on-exec pipe. The
 * SIGINT handler writes an interrupt byte through a process-wide descriptor, NotifyDone writes a
 * done byte from any thread, and Wait blocks in poll on the read end, reading one byte per call.
 * Install must succeed before Wait is useful, and the destructor puts the previous SIGINT action
 * back before closing both ends.
 */
#include "cli/InterruptPipe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Wait reports any byte other than kDoneByte as an interrupt.
constexpr char kInterruptByte = 'i';
constexpr char kDoneByte = 'd';

// -1 tells the handler to write nothing; it is set before the handler is installed and reset
// before the pipe is closed.
volatile sig_atomic_t g_nInterruptFd = -1;
struct sigaction g_previousAction;

void OnInterrupt(int)
{
    // The handler's write may change errno under the code it interrupted, so errno is put back
    // afterwards.
    const int savedErrno = errno;
    const int fd = g_nInterruptFd;
    if (fd >= 0) {
        // A full pipe means a byte is already waiting; dropping this one
        // loses nothing.
        [[maybe_unused]] const ssize_t written = write(fd, &kInterruptByte, 1);
    }
    errno = savedErrno;
}

}  // namespace

CInterruptPipe::CInterruptPipe() = default;

CInterruptPipe::~CInterruptPipe()
{
    if (m_bHandlerInstalled) {
        sigaction(SIGINT, &g_previousAction, nullptr);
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
    // O_NONBLOCK keeps the handler's write from ever blocking on a full pipe.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_nReadFd = fds[0];
    m_nWriteFd = fds[1];
    g_nInterruptFd = m_nWriteFd;

    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes calls the handler interrupts instead of failing them with EINTR, where
    // the call allows it.
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, &g_previousAction) != 0) {
        g_nInterruptFd = -1;
        close(m_nReadFd);
        close(m_nWriteFd);
        m_nReadFd = m_nWriteFd = -1;
        return false;
    }
    m_bHandlerInstalled = true;
    return true;
}

void CInterruptPipe::NotifyDone()
{
    if (m_nWriteFd < 0)
        return;
    // Only EINTR is retried; any other failure, EAGAIN on a full pipe included, returns without
    // writing.
    while (write(m_nWriteFd, &kDoneByte, 1) < 0 && errno == EINTR) {
    }
}

CInterruptPipe::Event CInterruptPipe::Wait()
{
    for (;;) {
        pollfd waitFor = {m_nReadFd, POLLIN, 0};
        const int ready = poll(&waitFor, 1, -1);
        // A poll failure other than EINTR ends the wait as Done rather than spinning; EINTR loops
        // back to poll.
        if (ready < 0 && errno != EINTR)
            return Event::Done;
        if (ready <= 0)
            continue;
        char byte = 0;
        const ssize_t got = read(m_nReadFd, &byte, 1);
        if (got == 1)
            return byte == kDoneByte ? Event::Done : Event::Interrupt;
        // 0 means the write end is closed; EAGAIN and EINTR loop back to poll.
        if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return Event::Done;
    }
}
