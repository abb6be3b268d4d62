#pragma once

#include <optional>
#include <string>
#include <string_view>

// The host part for the URL of a camera, or nothing when the name is not one
// the client will contact. Accepted: an IPv4 literal, an IPv6 literal with or
// without brackets (returned with brackets), or a DNS name of letters,
// digits, '-', '.' and '_'; 1 to 63 bytes in all, the limit of a camera
// entry. The check is ours rather than only the URL parser's because the
// parser lets '%' and non-ASCII bytes through, and a host name must never be
// able to change the path, add credentials or point at another scheme.
std::optional<std::string> UrlHostForCamera(std::string_view hostName);
