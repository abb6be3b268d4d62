#pragma once

// The small part of HTTP/1.1 the simulated cameras need: reading a request
// head and writing a reply head.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace camsim::detail {

struct ParsedRequest {
    std::string rawHead;      // up to and including the empty line
    std::string requestLine;  // without its line end
    std::string method;
    std::string target;       // as sent: path and query
    std::string path;         // target before '?'
    std::string query;        // target after '?', empty without one
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Length of the head in buf (end of the empty line after it, CR LF or LF
// line ends), or 0 while it is incomplete.
size_t HeadLength(std::string_view buf);

// False for a head whose request line is not "METHOD SP TARGET SP HTTP/x.y".
// Headers are split anyway, so that even a bad request is recorded whole.
[[nodiscard]] bool ParseRequestHead(std::string_view head, ParsedRequest& request);

// Value of the first header of that name (case-insensitive), if any.
std::optional<std::string> FindHeader(const ParsedRequest& request, std::string_view name);

const char* ReasonPhrase(int status);

// A reply head. contentLength empty: no Content-Length header. statusLine
// replaces the usual "HTTP/1.1 <status> <reason>" when not empty.
std::string BuildReplyHead(int status, const std::vector<std::pair<std::string, std::string>>& extraHeaders,
                           std::optional<uint64_t> contentLength, bool lfOnly,
                           const std::string& statusLine = {});

}  // namespace camsim::detail
