#include "tests/support/LoopbackPort.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace fenrow::test {

#ifdef _WIN32
namespace {

using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s)
{
    ::closesocket(s);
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

}  // namespace fenrow::test
