/*
 * Winsock version of the socket helpers. BindSocket is the path every socket takes. It checks for
 * a loopback address, starts Winsock once, and makes a non-inheritable TCP socket with exclusive
 * use of its address. It then binds the socket and, when listening, makes it non-blocking. Every
 * wait uses WSAPoll on the target socket together with the read end of the stop signal, which
 * WakeSignal::Open builds as a connected loopback pair through ListenOn. Once Raise has sent its
 * byte, every later wait reports Stop. SendAll and CloseGracefully loop over non-blocking calls
 * and bound each wait with kStalledPeerMs or kLingerAfterReplyMs.
 */
#include "tools/camsim/Socket.h"

#include "tools/camsim/SocketDetail.h"

#include <algorithm>
#include <climits>

namespace camsim::detail {

namespace {

// A client that neither reads nor closes for this long is given up on.
constexpr int kStalledPeerMs = 15000;
// How long CloseGracefully waits each round for the peer to send more or close after our FIN. Each
// chunk that arrives starts a fresh 2000 ms wait.
constexpr int kLingerAfterReplyMs = 2000;

// SocketHandle is uintptr_t, the same width as SOCKET, so this cast back loses nothing.
SOCKET Native(SocketHandle fd)
{
    return static_cast<SOCKET>(fd);
}

// Winsock wants one start-up call per process before the first socket.
bool StartSockets()
{
    // The function-local static runs the lambda exactly once, even across threads, and keeps its
    // result. A failed start-up is never retried, and every later call returns false.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// Reads the thread's last Winsock error, so it must run before any other Winsock call replaces
// that code. BindSocket builds its message before closesocket for this reason.
std::string LastError()
{
    return "error " + std::to_string(::WSAGetLastError());
}

bool WouldBlock()
{
    const int code = ::WSAGetLastError();
    // WSAEINTR counts as would-block, so callers simply try again.
    return code == WSAEWOULDBLOCK || code == WSAEINTR;
}

bool MakeNonBlocking(SOCKET s)
{
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}

// Not inherited by child processes, like SOCK_CLOEXEC on POSIX.
SOCKET NewStreamSocket(int family)
{
    return ::WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}

// Polls fd for the given events and wakeFd for readability in one call. The checks run in this
// order: error, timeout, stop, ready. When data and the stop byte are both pending, Stop wins.
WaitResult Wait(SocketHandle fd, short events, SocketHandle wakeFd, int timeoutMs)
{
    WSAPOLLFD fds[2] = {{Native(fd), events, 0}, {Native(wakeFd), POLLRDNORM, 0}};
    const int n = ::WSAPoll(fds, 2, timeoutMs);
    if (n < 0)
        return WaitResult::Error;
    if (n == 0)
        return WaitResult::Timeout;
    // Any event on the wake socket, including an error or hang-up, counts as Stop.
    if (fds[1].revents != 0)
        return WaitResult::Stop;
    return WaitResult::Ready;  // error and hang-up too: the next call tells
}

}  // namespace

// The loopback check comes before WSAStartup, so a refused address never creates a socket. Because
// IsLoopbackAddress already parsed the text as IPv4 or IPv6, the unchecked ToSockaddr call below
// always succeeds.
SocketHandle BindSocket(const std::string& address, uint16_t port, BindUse use, uint16_t& boundPort, std::string& error)
{
    if (!IsLoopbackAddress(address)) {
        error = NotLoopbackError(address);
        return kNoSocket;
    }
    if (!StartSockets()) {
        error = "WSAStartup: " + LastError();
        return kNoSocket;
    }
    sockaddr_storage storage;
    socklen_t length = 0;
    ToSockaddr(address, port, storage, length);
    const SOCKET s = NewStreamSocket(storage.ss_family);
    if (s == INVALID_SOCKET) {
        error = "socket: " + LastError();
        return kNoSocket;
    }
    // SO_REUSEADDR would let another program bind the same port here; the
    // exclusive option keeps the port ours, and Windows allows a new bind
    // over old TIME_WAIT connections without any option.
    BOOL one = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
    // For ::1 this keeps the socket IPv6-only, so the port is not also taken for IPv4-mapped
    // addresses.
    if (storage.ss_family == AF_INET6)
        ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&one), sizeof one);
    // Hold skips listen, leaving a bound socket that refuses connections. Listen adds a backlog of
    // 128 and non-blocking mode. Any failure closes s, and the caller gets kNoSocket.
    if (::bind(s, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
        (use == BindUse::Listen && (::listen(s, 128) != 0 || !MakeNonBlocking(s)))) {
        error = std::string(use == BindUse::Listen ? "cannot listen on " : "cannot hold ") + address + " port " +
                std::to_string(port) + ": " + LastError();
        ::closesocket(s);
        return kNoSocket;
    }
    // Read back with getsockname, so a request for port 0 reports the port the system picked.
    boundPort = BoundPort(static_cast<SocketHandle>(s));
    return static_cast<SocketHandle>(s);
}

// On a non-blocking listener with nothing pending, accept fails with WSAEWOULDBLOCK. That case and
// real errors both come back as kNoSocket.
SocketHandle AcceptConnection(SocketHandle listenFd)
{
    const SOCKET s = ::accept(Native(listenFd), nullptr, nullptr);
    if (s == INVALID_SOCKET)
        return kNoSocket;
    // Accepted sockets take the listener's mode already; this makes it sure.
    if (!MakeNonBlocking(s)) {
        ::closesocket(s);
        return kNoSocket;
    }
    return static_cast<SocketHandle>(s);
}

ReceiveResult Receive(SocketHandle fd, char* buffer, size_t capacity, size_t& received)
{
    // recv takes an int length, so a capacity above INT_MAX is clamped. A single call may return
    // fewer bytes than asked for.
    const int n = ::recv(Native(fd), buffer, static_cast<int>(std::min<size_t>(capacity, INT_MAX)), 0);
    if (n > 0) {
        received = static_cast<size_t>(n);
        return ReceiveResult::Data;
    }
    // Zero (an orderly end) and non-retryable errors both give Ended. received is written only on
    // Data.
    if (n < 0 && WouldBlock())
        return ReceiveResult::Again;
    return ReceiveResult::Ended;
}

void CloseSocket(SocketHandle fd)
{
    ::closesocket(Native(fd));
}

WakeSignal::~WakeSignal()
{
    Close();
}

// WSAPoll watches sockets only, so the stop signal is a connected pair on
// 127.0.0.1: one byte written to one end leaves the other readable for good.
bool WakeSignal::Open(std::string& error)
{
    // Port 0 lets the system choose a free port. The listener from ListenOn is non-blocking, which
    // is why the code below polls before accepting.
    uint16_t port = 0;
    const SocketHandle listener = ListenOn("127.0.0.1", 0, port, error);
    if (listener == kNoSocket)
        return false;
    sockaddr_storage storage;
    socklen_t length = 0;
    ToSockaddr("127.0.0.1", port, storage, length);
    const SOCKET writer = NewStreamSocket(AF_INET);
    // The new writer socket is still blocking, so connect returns only once the loopback
    // connection is made or refused.
    bool ok = writer != INVALID_SOCKET && ::connect(writer, reinterpret_cast<sockaddr*>(&storage), length) == 0;
    SOCKET reader = INVALID_SOCKET;
    if (ok) {
        // The listener is non-blocking: wait for the connection to be there.
        WSAPOLLFD pending{Native(listener), POLLRDNORM, 0};
        // Gives up after 5000 ms when the connection never shows up on the listener.
        ok = ::WSAPoll(&pending, 1, 5000) == 1;
        if (ok)
            reader = ::accept(Native(listener), nullptr, nullptr);
        ok = reader != INVALID_SOCKET;
    }
    // The listener is closed on both paths. Only the connected pair outlives Open.
    CloseSocket(listener);
    if (!ok) {
        error = "cannot create the stop signal: " + LastError();
        if (writer != INVALID_SOCKET)
            ::closesocket(writer);
        return false;
    }
    // The members change only on success. A failed Open leaves them as they were.
    m_read = static_cast<SocketHandle>(reader);
    m_write = static_cast<SocketHandle>(writer);
    return true;
}

// The byte is never read, so the read end stays readable and every later wait returns Stop.
// Calling Raise again only adds more bytes.
void WakeSignal::Raise()
{
    const char byte = 1;
    ::send(Native(m_write), &byte, 1, 0);
}

void WakeSignal::Close()
{
    if (m_read != kNoSocket)
        ::closesocket(Native(m_read));
    if (m_write != kNoSocket)
        ::closesocket(Native(m_write));
    // Resetting to kNoSocket means a second Close, or the destructor after Close, closes nothing
    // twice.
    m_read = m_write = kNoSocket;
}

WaitResult WaitReadable(SocketHandle fd, SocketHandle wakeFd, int timeoutMs)
{
    return Wait(fd, POLLRDNORM, wakeFd, timeoutMs);
}

WaitResult WaitWritable(SocketHandle fd, SocketHandle wakeFd, int timeoutMs)
{
    return Wait(fd, POLLWRNORM, wakeFd, timeoutMs);
}

// The wake socket is appended last, at index fds.size(). A pending stop is checked before the
// timeout, so it wins even over ready sockets.
WaitResult WaitAnyReadable(const std::vector<SocketHandle>& fds, SocketHandle wakeFd, int timeoutMs,
                           std::vector<bool>& ready)
{
    std::vector<WSAPOLLFD> polled;
    for (SocketHandle fd : fds)
        polled.push_back({Native(fd), POLLRDNORM, 0});
    polled.push_back({Native(wakeFd), POLLRDNORM, 0});
    const int n = ::WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), timeoutMs);
    if (n < 0)
        return WaitResult::Error;
    if (polled.back().revents != 0)
        return WaitResult::Stop;
    if (n == 0)
        return WaitResult::Timeout;
    // ready is resized to match fds and is written only on Ready. Any event, including an error or
    // hang-up, marks a socket ready, and the following Receive reports it as Ended.
    ready.assign(fds.size(), false);
    for (size_t i = 0; i < fds.size(); ++i)
        ready[i] = polled[i].revents != 0;
    return WaitResult::Ready;
}

bool SleepUnlessStopped(SocketHandle wakeFd, int timeoutMs)
{
    WSAPOLLFD fd{Native(wakeFd), POLLRDNORM, 0};
    // True only when the wake socket has an event. A timeout or a poll error gives false.
    return ::WSAPoll(&fd, 1, timeoutMs) > 0;
}

// Loops over partial sends. For example, 100000 bytes may go out as 65536, then a would-block wait
// for writability, then the remaining 34464. Stop, a 15 s stall or any other error returns false,
// and part of the data may already be sent.
bool SendAll(SocketHandle fd, SocketHandle wakeFd, const char* data, size_t size)
{
    while (size > 0) {
        // No SIGPIPE on Windows: a peer that went away is just an error.
        const int n = ::send(Native(fd), data, static_cast<int>(std::min<size_t>(size, INT_MAX)), 0);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && WouldBlock()) {
            if (WaitWritable(fd, wakeFd, kStalledPeerMs) != WaitResult::Ready)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

void CloseWithReset(SocketHandle fd)
{
    // Linger on with a zero timeout makes closesocket abort the connection: the peer receives a
    // reset, and unsent data is dropped.
    linger lin{1, 0};
    ::setsockopt(Native(fd), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&lin), sizeof lin);
    ::closesocket(Native(fd));
}

// After SD_SEND, reads and discards whatever the peer still sends. The loop ends when the peer
// closes, an error occurs, Stop is raised, or 2000 ms pass without data, and only then is the
// socket closed.
void CloseGracefully(SocketHandle fd, SocketHandle wakeFd)
{
    ::shutdown(Native(fd), SD_SEND);
    char sink[4096];
    for (;;) {
        if (WaitReadable(fd, wakeFd, kLingerAfterReplyMs) != WaitResult::Ready)
            break;
        const int n = ::recv(Native(fd), sink, sizeof sink, 0);
        // Readiness with nothing to read: poll again.
        if (n < 0 && WouldBlock())
            continue;
        if (n <= 0)
            break;
    }
    ::closesocket(Native(fd));
}

}  // namespace camsim::detail
