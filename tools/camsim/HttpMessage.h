#pragma once

// The small part of HTTP/1.1 the simulated cameras need: reading a request
// head and writing a reply head.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace camsim::detail {

struct ParsedRequest
{
    std::string rawHead;      // up to and including the empty line
    std::string requestLine;  // without its line end
    std::string method;
    std::string target;  // as sent: path and query, or an absolute URI
    std::string origin;  // path and query, the scheme and authority of an absolute URI taken off
    std::string path;    // origin before '?'
    std::string query;   // origin after '?', empty without one
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Length of the head in buf (end of the empty line after it, CR LF or LF
// line ends), or 0 while it is incomplete.
size_t HeadLength(std::string_view buf);

// False for a head whose request line is not "METHOD SP TARGET SP HTTP/x.y".
// TARGET is a path (origin form) or "http://authority/path" (absolute form,
// which a server must accept even though only proxies need to send it).
// Headers are split anyway, so that even a bad request is recorded whole.
[[nodiscard]] bool ParseRequestHead(std::string_view head, ParsedRequest& request);

// Equal but for the case of ASCII letters, as header names, schemes and
// authentication words compare.
bool SameNoCase(std::string_view a, std::string_view b);

// Value of the first header of that name (case-insensitive), if any.
std::optional<std::string> FindHeader(const ParsedRequest& request, std::string_view name);

const char* ReasonPhrase(int status);

// An HTTP date in the preferred IMF-fixdate form of RFC 7231, section
// 7.1.1.1: "Sun, 06 Nov 1994 08:49:37 GMT", the same in every locale.
std::string HttpDate(std::time_t time);

// A quoted-string of RFC 7230 (for a realm): quotes around, and a
// backslash before every '"' and '\' inside.
std::string QuotedString(std::string_view text);

// A reply head, dated now. contentLength empty: no Content-Length header.
// statusLine replaces the usual "HTTP/1.1 <status> <reason>" when not empty.
std::string BuildReplyHead(int status, const std::vector<std::pair<std::string, std::string>>& extraHeaders,
                           std::optional<uint64_t> contentLength, bool lfOnly, const std::string& statusLine = {});

}  // namespace camsim::detail
