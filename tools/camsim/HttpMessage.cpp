/*
 * Parses the simulator's incoming request heads and builds its reply heads. HeadLength finds where
 * a head ends in the bytes received so far. ParseRequestHead splits that head into request line,
 * headers, method, target, origin form, path and query, and FindHeader looks up headers regardless
 * of case. BuildReplyHead writes the status line, fixed headers, caller headers, an optional
 * Content-Length and Connection: close, with CRLF or LF line ends throughout.
 */
#include "tools/camsim/HttpMessage.h"

#include <cctype>
#include <cstdio>

namespace camsim::detail {

namespace {

// Leading spaces and tabs go; trailing CR goes too.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

bool SameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Casts to unsigned char because tolower on a negative char is undefined.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Returns the length of the head including its blank line, or 0 while it is incomplete. The
// smallest possible head is 2 bytes, so 0 cannot be mistaken for a length. For "GET /
// HTTP/1.1\r\n\r\n" the first LF is at index 15, CR and LF follow, and the result is 18, the whole
// text.
size_t HeadLength(std::string_view buf)
{
    // Clients may end lines with LF alone; an empty line is LF directly
    // after LF, with an optional CR between.
    for (size_t i = 0; i < buf.size(); ++i) {
        if (buf[i] != '\n')
            continue;
        if (i + 1 < buf.size() && buf[i + 1] == '\n')
            return i + 2;
        if (i + 2 < buf.size() && buf[i + 1] == '\r' && buf[i + 2] == '\n')
            return i + 3;
    }
    return 0;
}

bool ParseRequestHead(std::string_view head, ParsedRequest& request)
{
    // request is reset first. rawHead, requestLine and headers are filled in before any check, so
    // they are there for the log even when this returns false.
    request = ParsedRequest{};
    request.rawHead = std::string(head);
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < head.size()) {
        size_t end = head.find('\n', start);
        if (end == std::string_view::npos)
            end = head.size();
        std::string_view line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty())
        return false;
    request.requestLine = std::string(lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) {
        // Headers end at the first empty line. A line without ':' is kept as a name with an empty
        // value.
        if (lines[i].empty())
            break;
        size_t colon = lines[i].find(':');
        if (colon == std::string_view::npos)
            request.headers.emplace_back(std::string(lines[i]), std::string());
        else
            request.headers.emplace_back(std::string(lines[i].substr(0, colon)),
                                         std::string(Trim(lines[i].substr(colon + 1))));
    }

    std::string_view line = lines[0];
    size_t sp1 = line.find(' ');
    // The request line must be METHOD, one space, TARGET, one space, VERSION. "GET  / HTTP/1.1",
    // with two spaces, fails at the second test.
    if (sp1 == std::string_view::npos || sp1 == 0)
        return false;
    size_t sp2 = line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || sp2 == sp1 + 1)
        return false;
    request.method = std::string(line.substr(0, sp1));
    request.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    request.version = std::string(line.substr(sp2 + 1));
    if (request.version.rfind("HTTP/", 0) != 0 || request.target.find(' ') != std::string::npos)
        return false;
    request.origin = request.target;
    constexpr std::string_view kScheme = "http://";
    if (request.target.size() > kScheme.size() &&
        SameNoCase(std::string_view(request.target).substr(0, kScheme.size()), kScheme)) {
        const size_t authorityEnd = request.target.find_first_of("/?", kScheme.size());
        if (authorityEnd == kScheme.size())
            return false;  // no host
        if (authorityEnd == std::string::npos)
            request.origin = "/";
        else if (request.target[authorityEnd] == '?')
            request.origin = "/" + request.target.substr(authorityEnd);
        else
            request.origin = request.target.substr(authorityEnd);
    }
    // The query is what follows the first '?'. It is empty both when there is no '?' and when the
    // '?' ends the text.
    size_t q = request.origin.find('?');
    request.path = request.origin.substr(0, q);
    request.query = q == std::string::npos ? std::string() : request.origin.substr(q + 1);
    return true;
}

// With duplicate headers the first one wins.
std::optional<std::string> FindHeader(const ParsedRequest& request, std::string_view name)
{
    for (const auto& [n, v] : request.headers) {
        if (SameNoCase(n, name))
            return v;
    }
    return std::nullopt;
}

const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    // Any status not listed gets "Unknown".
    default:
        return "Unknown";
    }
}

std::string HttpDate(std::time_t time)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &time);  // the same as gmtime_r, arguments swapped
#else
    gmtime_r(&time, &utc);
#endif
    char text[40];
    // The modulo keeps the table indices in range. The longest result is 29 characters, which fits
    // the 40-byte buffer.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday % 7], utc.tm_mday,
                  kMonths[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

// Wraps text in double quotes and puts a backslash before each '"' and '\'.
std::string QuotedString(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// A non-empty statusLine is written as given, in place of the line built from status. A
// contentLength of nullopt leaves out the Content-Length header. Caller headers follow Date,
// Server and Content-Type.
std::string BuildReplyHead(int status, const std::vector<std::pair<std::string, std::string>>& extraHeaders,
                           std::optional<uint64_t> contentLength, bool lfOnly, const std::string& statusLine)
{
    const char* eol = lfOnly ? "\n" : "\r\n";
    std::string head =
        statusLine.empty() ? "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) : statusLine;
    head += eol;
    head += "Date: " + HttpDate(std::time(nullptr));
    head += eol;
    head += "Server: fenrow-camsim";
    head += eol;
    head += "Content-Type: text/plain";
    head += eol;
    for (const auto& [name, value] : extraHeaders) {
        head += name + ": " + value;
        head += eol;
    }
    if (contentLength) {
        head += "Content-Length: " + std::to_string(*contentLength);
        head += eol;
    }
    head += "Connection: close";
    head += eol;
    head += eol;
    return head;
}

}  // namespace camsim::detail
