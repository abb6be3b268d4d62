#include "tests/support/LoopbackPort.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <thread>

namespace fenrow::test {

#ifdef _WIN32
namespace {

using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s)
{
    ::closesocket(s);
}
void MakeNonBlocking(Socket s)
{
    u_long one = 1;
    ::ioctlsocket(s, FIONBIO, &one);
}

// Winsock wants a start-up call per process before the first socket; the
// camera client's own libcurl makes one too, but a test may come first.
bool StartSockets()
{
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace
#else
namespace {

using Socket = int;
constexpr Socket kNoSocket = -1;
void CloseSocket(Socket s)
{
    ::close(s);
}
void MakeNonBlocking(Socket s)
{
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
}
bool StartSockets()
{
    return true;
}

}  // namespace
#endif

RefusingLoopbackPort::RefusingLoopbackPort() : m_socket(static_cast<uintptr_t>(kNoSocket))
{
    if (!StartSockets())
        return;
    const Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == kNoSocket)
        return;
#ifdef _WIN32
    // Windows lets a later socket with SO_REUSEADDR bind over this one
    // unless it is exclusive.
    BOOL one = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
#endif
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        CloseSocket(s);
        return;
    }
    m_socket = static_cast<uintptr_t>(s);
    m_port = ntohs(address.sin_port);
}

RefusingLoopbackPort::~RefusingLoopbackPort()
{
    if (m_port != 0)
        CloseSocket(static_cast<Socket>(m_socket));
}

DroppingLoopbackPort::DroppingLoopbackPort() : m_socket(static_cast<uintptr_t>(kNoSocket))
{
    for (uintptr_t& filler : m_fillers)
        filler = static_cast<uintptr_t>(kNoSocket);
    if (!StartSockets())
        return;
    const Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == kNoSocket)
        return;
    m_socket = static_cast<uintptr_t>(s);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A backlog of 0 holds one connection; the fillers take it and more.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 0) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    for (uintptr_t& filler : m_fillers) {
        const Socket f = ::socket(AF_INET, SOCK_STREAM, 0);
        if (f == kNoSocket)
            return;
        filler = static_cast<uintptr_t>(f);
        MakeNonBlocking(f);
        // In progress or done, both fill the queue; nothing to wait for.
        (void)::connect(f, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // The last filler is the probe: where the system drops requests to a
    // full queue, its connection is still being made after a while; where
    // it refuses them or the queue had room, the connect has ended.
    const Socket probe = static_cast<Socket>(m_fillers[kFillers - 1]);
    fd_set ended;
    FD_ZERO(&ended);
    FD_SET(probe, &ended);
    timeval wait{0, 300000};
    if (::select(static_cast<int>(probe) + 1, nullptr, &ended, nullptr, &wait) != 0)
        return;
    m_port = ntohs(address.sin_port);
}

DroppingLoopbackPort::~DroppingLoopbackPort()
{
    for (const uintptr_t filler : m_fillers) {
        if (filler != static_cast<uintptr_t>(kNoSocket))
            CloseSocket(static_cast<Socket>(filler));
    }
    if (m_socket != static_cast<uintptr_t>(kNoSocket))
        CloseSocket(static_cast<Socket>(m_socket));
}

}  // namespace fenrow::test
