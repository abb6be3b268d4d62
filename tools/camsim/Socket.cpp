/*
 * Platform-neutral socket pieces. They convert text addresses into socket addresses, wrap the
 * per-platform BindSocket for listening and for holding a port, read back the bound port, and
 * check for loopback.
 */
#include "tools/camsim/Socket.h"

#include "tools/camsim/SocketDetail.h"

#include <cstring>

namespace camsim::detail {

// Zeroing first leaves fields that are not set here, such as the IPv6 scope and flow info, at
// zero. IPv4 is tried before IPv6. When neither parses, false is returned with storage zeroed and
// length unchanged.
bool ToSockaddr(const std::string& address, uint16_t port, sockaddr_storage& storage, socklen_t& length)
{
    std::memset(&storage, 0, sizeof storage);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

SocketHandle ListenOn(const std::string& address, uint16_t port, uint16_t& boundPort, std::string& error)
{
    return BindSocket(address, port, BindUse::Listen, boundPort, error);
}

SocketHandle HoldRefusingPort(const std::string& address, uint16_t port, uint16_t& boundPort, std::string& error)
{
    return BindSocket(address, port, BindUse::Hold, boundPort, error);
}

// The getsockname result is not checked. If the call fails, bound stays zeroed and the port read
// from it is 0.
uint16_t BoundPort(SocketHandle socket)
{
    sockaddr_storage bound = {};
    socklen_t length = sizeof bound;
#ifdef _WIN32
    ::getsockname(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&bound), &length);
#else
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length);
#endif
    return bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

std::string NotLoopbackError(const std::string& address)
{
    return "address " + address + " is not a loopback address (127.0.0.0/8 or ::1)";
}

bool IsLoopbackAddress(const std::string& address)
{
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

}  // namespace camsim::detail
