/*
 * Checks a camera's host name before it goes into a URL. Bracketed or bare IPv6 literals are
 * confirmed with inet_pton and returned in brackets; anything else must be made only of DNS-name
 * bytes.
 */
#include "core/camera/HostName.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace {

constexpr std::size_t kMaxHostBytes = 63;

bool IsIpv6Literal(std::string_view text)
{
    // inet_pton needs a terminated string; the length is bounded above.
    std::string copy(text);
    in6_addr address{};
    return inet_pton(AF_INET6, copy.c_str(), &address) == 1;
}

bool IsDnsNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

}  // namespace

std::optional<std::string> UrlHostForCamera(std::string_view hostName)
{
    if (hostName.empty() || hostName.size() > kMaxHostBytes)
        return std::nullopt;

    if (hostName.front() == '[') {
        if (hostName.size() < 3 || hostName.back() != ']')
            return std::nullopt;
        if (!IsIpv6Literal(hostName.substr(1, hostName.size() - 2)))
            return std::nullopt;
        return std::string(hostName);
    }
    // Outside brackets, a colon can only belong to an IPv6 literal: "fe80::1" comes back as
    // "[fe80::1]", while a name with a port such as "cam:80" fails the literal check.
    if (hostName.find(':') != std::string_view::npos) {
        if (!IsIpv6Literal(hostName))
            return std::nullopt;
        return "[" + std::string(hostName) + "]";
    }
    for (char c : hostName) {
        if (!IsDnsNameByte(c))
            return std::nullopt;
    }
    return std::string(hostName);
}
