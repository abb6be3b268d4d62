/*
 * Implements the socket helpers on POSIX: loopback binding, accepting, nonblocking receive and
 * send, and two ways of closing. Every wait polls its socket together with the read end of a stop
 * pipe, so all waits return Stop once WakeSignal::Raise has written to it. Sockets are
 * nonblocking, so sending and draining loop through poll instead of blocking.
 */
#include "tools/camsim/Socket.h"

#include "tools/camsim/SocketDetail.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace camsim::detail {

namespace {

// A client that neither reads nor closes for this long is given up on.
constexpr int kStalledPeerMs = 15000;
// How long CloseGracefully waits for more client data before it closes.
constexpr int kLingerAfterReplyMs = 2000;

// EINTR retries with the full timeout again. The wake descriptor is checked before fd, so a raised
// stop wins even when fd is also ready.
WaitResult Wait(int fd, short events, int wakeFd, int timeoutMs)
{
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return WaitResult::Error;
        if (n == 0)
            return WaitResult::Timeout;
        if (fds[1].revents != 0)
            return WaitResult::Stop;
        return WaitResult::Ready;  // error and hang-up too: the next call tells
    }
}

}  // namespace

// Returns -1 with error set, or a nonblocking, close-on-exec descriptor with boundPort filled in.
// For Listen it also listens with a backlog of 128; otherwise it stays bound without listening.
int BindSocket(const std::string& address, uint16_t port, BindUse use, uint16_t& boundPort, std::string& error)
{
    if (!IsLoopbackAddress(address)) {
        error = NotLoopbackError(address);
        return -1;
    }
    sockaddr_storage storage;
    socklen_t length = 0;
    ToSockaddr(address, port, storage, length);
    int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = "socket: " + std::string(std::strerror(errno));
        return -1;
    }
    int one = 1;
    // A listener may bind over old connections in TIME_WAIT. A held port
    // must not share: two sockets bound with SO_REUSEADDR, neither yet
    // listening, may share a port, and the other one could then listen.
    if (use == BindUse::Listen)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Keeps a ::1 socket IPv6-only.
    if (storage.ss_family == AF_INET6)
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
        (use == BindUse::Listen && ::listen(fd, 128) != 0)) {
        error = std::string(use == BindUse::Listen ? "cannot listen on " : "cannot hold ") + address + " port " +
                std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    boundPort = BoundPort(fd);
    return fd;
}

int AcceptConnection(int listenFd)
{
    return ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

// Again covers interruption and nothing-yet on the nonblocking socket. A peer close (0) and any
// other error both end up as Ended.
ReceiveResult Receive(int fd, char* buffer, size_t capacity, size_t& received)
{
    ssize_t n = ::recv(fd, buffer, capacity, 0);
    if (n > 0) {
        received = static_cast<size_t>(n);
        return ReceiveResult::Data;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return ReceiveResult::Again;
    return ReceiveResult::Ended;
}

void CloseSocket(int fd)
{
    ::close(fd);
}

WakeSignal::~WakeSignal()
{
    Close();
}

// The read end is what waits watch; the write end is what Raise writes to.
bool WakeSignal::Open(std::string& error)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = "pipe: cannot create the stop pipe";
        return false;
    }
    m_read = fds[0];
    m_write = fds[1];
    return true;
}

// Writes one byte. While it sits in the pipe, every poll on the read end reports it readable.
void WakeSignal::Raise()
{
    char byte = 1;
    while (::write(m_write, &byte, 1) < 0 && errno == EINTR) {
    }
}

// Both ends are set to -1 afterwards, so the destructor's call after Stop's closes nothing.
void WakeSignal::Close()
{
    if (m_read >= 0)
        ::close(m_read);
    if (m_write >= 0)
        ::close(m_write);
    m_read = m_write = -1;
}

WaitResult WaitReadable(int fd, int wakeFd, int timeoutMs)
{
    return Wait(fd, POLLIN, wakeFd, timeoutMs);
}

WaitResult WaitWritable(int fd, int wakeFd, int timeoutMs)
{
    return Wait(fd, POLLOUT, wakeFd, timeoutMs);
}

// EINTR is reported as Timeout rather than retried, and the accept loop treats that as an idle
// wake. The stop check comes before the n == 0 check. ready is filled only for Ready.
WaitResult WaitAnyReadable(const std::vector<int>& fds, int wakeFd, int timeoutMs, std::vector<bool>& ready)
{
    std::vector<pollfd> polled;
    for (int fd : fds)
        polled.push_back({fd, POLLIN, 0});
    polled.push_back({wakeFd, POLLIN, 0});
    int n = ::poll(polled.data(), polled.size(), timeoutMs);
    if (n < 0 && errno == EINTR)
        return WaitResult::Timeout;
    if (n < 0)
        return WaitResult::Error;
    if (polled.back().revents != 0)
        return WaitResult::Stop;
    if (n == 0)
        return WaitResult::Timeout;
    ready.assign(fds.size(), false);
    for (size_t i = 0; i < fds.size(); ++i)
        ready[i] = polled[i].revents != 0;
    return WaitResult::Ready;
}

// True when the stop signal fired, false when the full time passed or poll failed.
bool SleepUnlessStopped(int wakeFd, int timeoutMs)
{
    pollfd fd{wakeFd, POLLIN, 0};
    for (;;) {
        int n = ::poll(&fd, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;  // a shortened sleep is harmless here
        return n > 0;
    }
}

// MSG_NOSIGNAL stops a closed peer from raising SIGPIPE. On a full buffer it waits up to
// kStalledPeerMs for room, and a timeout, stop or error returns false. Partial sends advance data
// and retry.
bool SendAll(int fd, int wakeFd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitWritable(fd, wakeFd, kStalledPeerMs) != WaitResult::Ready)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

// Linger on with a zero timeout makes close send RST and discard unsent data instead of an orderly
// FIN.
void CloseWithReset(int fd)
{
    linger lin{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lin, sizeof lin);
    ::close(fd);
}

// Half-closes to send FIN, then reads and discards client data until the client closes, nothing
// arrives for kLingerAfterReplyMs, or stop fires. This keeps unread data from turning the final
// close into a reset.
void CloseGracefully(int fd, int wakeFd)
{
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    for (;;) {
        if (WaitReadable(fd, wakeFd, kLingerAfterReplyMs) != WaitResult::Ready)
            break;
        ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A wakeup with nothing to read goes back to waiting.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            break;
    }
    ::close(fd);
}

}  // namespace camsim::detail
