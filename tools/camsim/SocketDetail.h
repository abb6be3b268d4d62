#pragma once

// The system's socket headers and the address conversion that both socket
// sources share.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include "tools/camsim/Socket.h"

#include <cstdint>
#include <string>

namespace camsim::detail {

// address (IPv4 or IPv6 text) and port as a socket address; false when
// address is neither.
bool ToSockaddr(const std::string& address, uint16_t port, sockaddr_storage& storage, socklen_t& length);

enum class BindUse {
    Listen,
    Hold,
};

// What ListenOn and HoldRefusingPort both stand on: a socket bound to
// address:port (port 0: a free one), listening and non-blocking for Listen.
// Each platform's socket source makes it.
SocketHandle BindSocket(const std::string& address, uint16_t port, BindUse use, uint16_t& boundPort,
                        std::string& error);

// The port a bound socket got, for one bound to port 0.
uint16_t BoundPort(SocketHandle socket);

// The refusal of an address that is not loopback, as both sources give it.
std::string NotLoopbackError(const std::string& address);

}  // namespace camsim::detail
