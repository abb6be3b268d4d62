/*
 * Gives the simulator tests two ways to send HTTP requests. RawExchange writes the exact request
 * bytes to a TCP socket and records every byte received and how the connection ended. CurlGet
 * sends a GET through libcurl and keeps the result code, status and body. Small shims in the
 * anonymous namespace cover the Winsock and POSIX differences in socket type, closing, polling,
 * error codes and start-up, so RawExchange runs one loop on both. RawReply splits its bytes at the
 * first blank line, HeaderValue and ChallengeParam read the head, and DigestAuthorization builds
 * an answer from the values ChallengeParam extracts.
 */
#include "tests/camsim/TestClient.h"

#include "tools/camsim/Auth.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace camsim::test {

namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
using PollEntry = WSAPOLLFD;
void CloseSocket(Socket s)
{
    ::closesocket(s);
}
// Polls a single entry: a positive result means it is ready, zero means timeoutMs passed in
// silence, and a negative result is an error.
int PollOne(PollEntry& entry, int timeoutMs)
{
    return ::WSAPoll(&entry, 1, timeoutMs);
}
bool Interrupted()
{
    return ::WSAGetLastError() == WSAEINTR;
}
// Wine hands a reset to recv as an orderly end; the poll before it tells them
// apart with POLLERR, as Windows does.
bool WasReset(int received, const PollEntry& lastPoll)
{
    return (received < 0 && ::WSAGetLastError() == WSAECONNRESET) || (lastPoll.revents & POLLERR) != 0;
}
// Winsock has neither flag, so zero leaves send and socket with their plain behaviour.
constexpr int kSendFlags = 0;
constexpr int kSocketFlags = 0;

// Winsock wants a start-up call per process before the first socket.
bool StartSockets()
{
    // A function-local static is initialised once, even across threads, so WSAStartup runs at most
    // once and a failed start is never retried.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
using PollEntry = pollfd;
void CloseSocket(Socket s)
{
    ::close(s);
}
int PollOne(PollEntry& entry, int timeoutMs)
{
    return ::poll(&entry, 1, timeoutMs);
}
bool Interrupted()
{
    return errno == EINTR;
}
// On POSIX only recv's own error counts; the poll entry is unused here.
bool WasReset(ssize_t received, const PollEntry&)
{
    return received < 0 && errno == ECONNRESET;
}
// MSG_NOSIGNAL stops a send to a closed peer from raising SIGPIPE and ending the test process.
constexpr int kSendFlags = MSG_NOSIGNAL;
// SOCK_CLOEXEC keeps the socket from being inherited by any program a test starts with exec.
constexpr int kSocketFlags = SOCK_CLOEXEC;
bool StartSockets()
{
    return true;
}
#endif

// Returns the index just past the earliest blank line and accepts CRLF or bare LF endings. For
// example, "A\r\n\r\nB" gives 1 + 4 = 5 and "A\n\nB" gives 1 + 2 = 3; if both forms occur, the
// earlier one wins.
size_t HeadEnd(const std::string& bytes)
{
    size_t crlf = bytes.find("\r\n\r\n");
    size_t lf = bytes.find("\n\n");
    if (crlf == std::string::npos && lf == std::string::npos)
        return std::string::npos;
    if (lf == std::string::npos || (crlf != std::string::npos && crlf < lf))
        return crlf + 4;
    return lf + 2;
}

// This is the libcurl write callback. Returning size * count tells curl that every byte was taken,
// so the transfer continues.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

// Without a blank line, for example when a reply was cut short, all bytes count as head.
std::string RawReply::Head() const
{
    size_t end = HeadEnd(bytes);
    return end == std::string::npos ? bytes : bytes.substr(0, end);
}

std::string RawReply::Body() const
{
    size_t end = HeadEnd(bytes);
    return end == std::string::npos ? std::string() : bytes.substr(end);
}

// When there is no newline, find gives npos and substr takes all bytes, so such a reply is
// returned whole.
std::string RawReply::StatusLine() const
{
    std::string line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

RawReply RawExchange(uint16_t port, const std::string& request, int timeoutMs, size_t maxBytes,
                     const std::string& address)
{
    RawReply reply;
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    // The address is tried as IPv4 text first; anything else is treated as IPv6.
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else {
        inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    }
    // If StartSockets fails, fd gets kNoSocket, so the single check below covers both a start-up
    // failure and a socket failure.
    const Socket fd = StartSockets() ? ::socket(storage.ss_family, SOCK_STREAM | kSocketFlags, 0) : kNoSocket;
    if (fd == kNoSocket || ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        if (fd != kNoSocket)
            CloseSocket(fd);
        // A failed connect is reported as Closed with connected left false; callers tell it apart
        // from a real close by connected.
        reply.ending = Ending::Closed;
        return reply;
    }
    reply.connected = true;
    ::send(fd, request.data(), static_cast<int>(request.size()), kSendFlags);
    char buffer[65536];
    for (;;) {
        // This is checked before each poll, so bytes can exceed maxBytes by up to one buffer of
        // 65536 bytes before the loop stops.
        if (reply.bytes.size() >= maxBytes) {
            reply.ending = Ending::Stopped;
            break;
        }
        PollEntry p{fd, POLLIN, 0};
        // The timeout restarts on every read, so timeoutMs bounds each silence, not the whole
        // exchange; a poll error is also reported as TimedOut.
        if (PollOne(p, timeoutMs) <= 0) {
            reply.ending = Ending::TimedOut;
            break;
        }
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            reply.bytes.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // An interrupted recv goes back to the top of the loop and polls again.
        if (n < 0 && Interrupted())
            continue;
        // recv returns 0 on an orderly close; any other error that is not a reset is also reported
        // as Closed.
        reply.ending = WasReset(n, p) ? Ending::Reset : Ending::Closed;
        break;
    }
    CloseSocket(fd);
    return reply;
}

std::string HeaderValue(const std::string& head, const std::string& name)
{
    // The match is case-sensitive, and the name must follow a CRLF, so the status line can never
    // match.
    size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return "(absent)";
    // Adding 4 skips "\r\n" and ": ". For a head holding "\r\nServer: x\r\n" and name "Server",
    // the result is "x". A last line with no CRLF makes find return npos, and the rest of the head
    // is taken.
    at += name.size() + 4;
    return head.substr(at, head.find("\r\n", at) - at);
}

std::string GetRequest(const std::string& target, const std::string& extraHeaders)
{
    // Each line in extraHeaders must end in CRLF; the final CRLF closes the head.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

CurlReply CurlGet(uint16_t port, const std::string& target, const std::string& user, const std::string& password,
                  long timeoutMs, const std::string& host)
{
    CurlReply reply;
    CURL* curl = curl_easy_init();
    // target must start with "/" for the URL to form.
    const std::string url = "http://" + host + ":" + std::to_string(port) + target;
    // An option curl refuses shows up in reply.code or reply.status, which
    // every caller checks.
    (void)curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    (void)curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    (void)curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    (void)curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    (void)curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    (void)curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    // CURLAUTH_ANY lets curl pick the scheme from the server's challenge, at the cost of a first
    // request without credentials.
    if (!user.empty()) {
        (void)curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        (void)curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        (void)curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
    // If no response arrived, status stays 0 and code carries the failure.
    reply.code = curl_easy_perform(curl);
    (void)curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

std::string DigestAuthorization(const std::string& user, const std::string& realm, const std::string& password,
                                const std::string& nonce, const std::string& uri, const std::string& nc,
                                const std::string& cnonce)
{
    // The digest with qop=auth: HA1 hashes user:realm:password, HA2 hashes GET:uri, and the
    // response hashes HA1:nonce:nc:cnonce:auth:HA2. The method is fixed at GET.
    const std::string ha1 = detail::Md5Hex(user + ":" + realm + ":" + password);
    const std::string ha2 = detail::Md5Hex("GET:" + uri);
    const std::string response = detail::Md5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
    return "Digest username=\"" + user + "\", realm=\"" + realm + "\", nonce=\"" + nonce + "\", uri=\"" + uri +
           "\", cnonce=\"" + cnonce + "\", nc=" + nc + ", qop=auth, response=\"" + response + "\", algorithm=MD5";
}

std::string ChallengeParam(const RawReply& reply, const std::string& name)
{
    const std::string head = reply.Head();
    // Only the first WWW-Authenticate header is read, and the name match is case-sensitive.
    size_t at = head.find("WWW-Authenticate: ");
    if (at == std::string::npos)
        return {};
    size_t end = head.find('\n', at);
    // 18 is the length of "WWW-Authenticate: ".
    std::string value = head.substr(at + 18, end - at - 18);
    if (!value.empty() && value.back() == '\r')
        value.pop_back();
    // The scheme word before the first space is dropped; only the parameters go to
    // ParseAuthParams. An empty string comes back when the name is not in the map it returns.
    size_t space = value.find(' ');
    auto params = detail::ParseAuthParams(value.substr(space + 1));
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

}  // namespace camsim::test
