#include "core/camera/HttpClient.h"

#include "core/camera/HostName.h"
#include "core/camera/HttpTimeouts.h"
#include "core/camera/ReceiveIdleClock.h"
#include "core/camera/TransferLoop.h"

#include <curl/curl.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace {

// The three header lines the cameras have always received, the blank at the
// end of the user agent included, and the removal of the Accept line that
// curl would add on its own: the cameras never got one.
constexpr const char* kFixedHeaders[] = {
    "User-Agent: http client for qn ",
    "Connection: close",
    "Cache-control: no-cache, no-store",
    "Accept:",
};

struct CurlUrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct CurlSlistDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The body buffer's first size: every card reply fits, and so does a
// settings reply of a few hundred bytes; a longer reply grows the buffer.
constexpr uint32_t kFirstBodyBytes = 4096;

// How often a transfer that found no descriptor for its socket tries again.
constexpr std::chrono::milliseconds kNoSocketPause{50};

// Whether a connection failed before it began because no socket could be
// made for want of descriptors: curl then has no system error of the
// connection to report, and socketErrno (what the socket's own call set,
// kept by OnOpenSocket) says why.
bool NoSocketToSpare(CURL* curl, int socketErrno)
{
#ifdef _WIN32
    static_cast<void>(curl);
    static_cast<void>(socketErrno);
    return false;
#else
    long osErrno = 0;
    (void)curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno);
    return osErrno == 0 && (socketErrno == EMFILE || socketErrno == ENFILE);
#endif
}

// curl's words when the thread for a name's look-up could not be started.
bool ResolverThreadFailed(const char* curlError)
{
    return std::strstr(curlError, "thread failed to start") != nullptr;
}

// host looked up on the calling thread, the loop's, which waits meanwhile, as
// an entry for CURLOPT_RESOLVE ("host:port:address,address"); null when it
// cannot be looked up.
std::unique_ptr<curl_slist, CurlSlistDeleter> ResolveHere(const std::string& host, uint16_t port)
{
#ifdef _WIN32
    // curl's own look-up on Windows needs no thread of ours to spare.
    static_cast<void>(host);
    static_cast<void>(port);
    return nullptr;
#else
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return nullptr;
    std::string addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* address = nullptr;
        if (entry->ai_family == AF_INET)
            address = &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
        else if (entry->ai_family == AF_INET6)
            address = &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr;
        if (!address || !::inet_ntop(entry->ai_family, address, text, sizeof text))
            continue;
        if (!addresses.empty())
            addresses += ',';
        // Appended piece by piece: GCC 12 warns of an overlap that cannot
        // happen when "[" + std::string(text) is inlined into a coroutine.
        const bool bracketed = entry->ai_family == AF_INET6;
        if (bracketed)
            addresses += '[';
        addresses += text;
        if (bracketed)
            addresses += ']';
    }
    ::freeaddrinfo(found);
    if (addresses.empty())
        return nullptr;
    const std::string entry = host + ":" + std::to_string(port) + ":" + addresses;
    return std::unique_ptr<curl_slist, CurlSlistDeleter>(curl_slist_append(nullptr, entry.c_str()));
#endif
}

}  // namespace

// The "session" and "connection" of the client: the easy handle with its
// fixed options, and where the camera is.
struct HttpClient::Session
{
    CURL* curl = nullptr;
    // The session's own name cache: a client's first transfer looks its
    // camera's name up, and the transfers after it on this session find it
    // cached. The cache of the loop's multi handle, which the clients would
    // share otherwise, keeps every name of a long run, and curl walks all of
    // them before each look-up to drop the stale ones.
    CURLSH* names = nullptr;
    std::string host;
    uint16_t port = 0;
    std::chrono::milliseconds receiveTimeout{20000};
    bool connected = false;
    bool hasCredentials = false;

    ~Session();
};

// Each client makes a fresh easy handle and frees it: on a loop the handle
// makes no multi handle or socket pair of its own, so a handle kept back
// for the next client would save next to nothing.
HttpClient::Session::~Session()
{
    if (curl)
        curl_easy_cleanup(curl);
    if (names)
        curl_share_cleanup(names);
}

namespace {

// What the transfer callbacks learn about the replies of one request; curl
// calls them on the loop's thread while the loop drives the transfer.
struct TransferState
{
    int requestsSent = 0;
    bool inHeaders = false;
    uint32_t status = 0;            // status line of the reply being received
    int answeredRequest = 0;        // requestsSent when that status line came
    bool headersComplete = false;   // the reply being received reached its blank line
    bool challengeOffered = false;  // it carried WWW-Authenticate
    bool challengeStale = false;    // with stale=true
    int unauthorizedReplies = 0;
    int staleChallenges = 0;        // 401 replies whose challenge said stale=true
    bool credentialsAhead = false;  // the first request went out with credentials
    std::unique_ptr<char[]> body;   // grown as bytes come, up to kMaxBodyBytes
    uint32_t bodyCapacity = 0;
    uint32_t bodyBytes = 0;
    bool bodyCut = false;  // we stopped the transfer because the buffer was full
    int socketErrno = 0;   // why the socket of a connection could not be made
    ReceiveIdleClock idle;

    void Reset()
    {
        requestsSent = 0;
        inHeaders = false;
        status = 0;
        answeredRequest = 0;
        headersComplete = false;
        challengeOffered = false;
        challengeStale = false;
        unauthorizedReplies = 0;
        staleChallenges = 0;
        credentialsAhead = false;
        bodyBytes = 0;
        bodyCut = false;
        socketErrno = 0;
    }
};

}  // namespace

// One open request and, once sent, what came back. The body of the final
// reply is kept here, bounded by kMaxBodyBytes, until one read hands it out.
struct HttpClient::Request
{
    std::string path;
    curl_slist* headers = nullptr;
    TransferState transfer;

    // Outcome of SendRequest.
    bool sent = false;
    uint32_t finalStatus = 0;
    int64_t contentLength = -1;  // -1: no Content-Length
    bool bodyFailed = false;     // the transfer failed after the final headers

    // The camera refused the credentials that curl sent with the request
    // ahead of any challenge, with a challenge that curl has taken in.
    [[nodiscard]] bool RefusedAhead() const
    {
        return sent && finalStatus == 401 && transfer.credentialsAhead && transfer.requestsSent == 1 &&
               transfer.challengeOffered;
    }

    ~Request()
    {
        if (headers)
            curl_slist_free_all(headers);
    }

    void ResetOutcome()
    {
        transfer.Reset();
        sent = false;
        finalStatus = 0;
        contentLength = -1;
        bodyFailed = false;
    }
};

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        char b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Whether a challenge line says stale=true (the parameter's value quoted or
// not), so that the number of fresh answers to stale challenges can be held.
bool SaysStale(std::string_view line)
{
    constexpr std::string_view kName = "stale";
    for (std::size_t at = 0; at + kName.size() <= line.size(); ++at) {
        if (!StartsWithNoCase(line.substr(at), kName) || (at > 0 && !IsSpace(line[at - 1]) && line[at - 1] != ','))
            continue;
        std::string_view rest = line.substr(at + kName.size());
        while (!rest.empty() && IsSpace(rest.front()))
            rest.remove_prefix(1);
        if (rest.empty() || rest.front() != '=')
            continue;
        rest.remove_prefix(1);
        while (!rest.empty() && IsSpace(rest.front()))
            rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == '"')
            rest.remove_prefix(1);
        if (StartsWithNoCase(rest, "true"))
            return true;
    }
    return false;
}

// curl answers every stale challenge afresh; a camera that calls each of its
// nonces stale would draw requests without end. One fresh answer is granted,
// and the reply to it is final, as a refusal of the credentials.
constexpr int kStaleChallengesAnswered = 1;

// Called by curl, on the loop's thread, for every header line of every reply
// of the transfer (a challenge and the reply to the authenticated retry are
// two replies).
size_t OnHeaderLine(char* data, size_t size, size_t count, void* userData) noexcept
{
    auto* request = static_cast<TransferState*>(userData);
    const std::size_t length = size * count;
    std::string_view line(data, length);

    if (StartsWithNoCase(line, "HTTP/")) {
        request->inHeaders = true;
        request->headersComplete = false;
        request->challengeOffered = false;
        request->challengeStale = false;
        request->answeredRequest = request->requestsSent;
        request->bodyBytes = 0;
        request->bodyCut = false;
        long status = 0;
        const std::size_t blank = line.find(' ');
        if (blank != std::string_view::npos) {
            for (std::size_t i = blank + 1; i < line.size() && line[i] >= '0' && line[i] <= '9' && status < 1000; ++i)
                status = status * 10 + (line[i] - '0');
        }
        request->status = static_cast<uint32_t>(status);
        if (status == 401)
            ++request->unauthorizedReplies;
    } else if (request->inHeaders && (line == "\r\n" || line == "\n")) {
        request->inHeaders = false;
        if (request->status >= 200)
            request->headersComplete = true;
        // Returning short ends the transfer here, before curl answers again.
        if (request->status == 401 && request->challengeStale && ++request->staleChallenges > kStaleChallengesAnswered)
            return 0;
    } else if (request->inHeaders && StartsWithNoCase(line, "WWW-Authenticate:")) {
        request->challengeOffered = true;
        if (SaysStale(line))
            request->challengeStale = true;
    }
    return length;
}

// Keeps at most kMaxBodyBytes of the body; stopping the transfer when more
// arrives is how a huge reply is never downloaded whole. Throws nothing: an
// exception must never unwind through curl's C frames.
size_t OnBodyData(char* data, size_t size, size_t count, void* userData) noexcept
{
    auto* request = static_cast<TransferState*>(userData);
    const std::size_t length = size * count;
    if (length == 0)
        return 0;
    const std::size_t room = HttpClient::kMaxBodyBytes - request->bodyBytes;
    const std::size_t kept = std::min(room, length);
    if (request->bodyBytes + kept > request->bodyCapacity) {
        // Grown rather than made whole at once: the cameras' replies are a
        // few hundred bytes, and a fresh 99 KiB block for every request was
        // most of a run's page faults. Without memory for the body the
        // transfer fails, and the camera with it, as a broken transfer does
        // (CURLE_WRITE_ERROR).
        const uint32_t wanted = static_cast<uint32_t>(request->bodyBytes + kept);
        const uint32_t capacity =
            std::min(HttpClient::kMaxBodyBytes, std::max({wanted, 2 * request->bodyCapacity, kFirstBodyBytes}));
        std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity]);
        if (!grown)
            return 0;
        if (request->bodyBytes > 0)
            std::memcpy(grown.get(), request->body.get(), request->bodyBytes);
        request->body = std::move(grown);
        request->bodyCapacity = capacity;
    }
    std::memcpy(request->body.get() + request->bodyBytes, data, kept);
    request->bodyBytes += static_cast<uint32_t>(kept);
    if (kept < length) {
        request->bodyCut = true;
        return 0;  // aborts the transfer: CURLE_WRITE_ERROR
    }
    return length;
}

// Whether a request head that curl puts on the wire has an Authorization line.
bool CarriesCredentials(std::string_view head)
{
    for (std::size_t at = head.find('\n'); at != std::string_view::npos; at = head.find('\n', at + 1)) {
        if (StartsWithNoCase(head.substr(at + 1), "Authorization:"))
            return true;
    }
    return false;
}

// Counts the requests curl puts on the wire, so that a reply can be told
// apart from a challenge that curl went on to answer.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* userData) noexcept
{
    auto* transfer = static_cast<TransferState*>(userData);
    if (type == CURLINFO_HEADER_OUT && ++transfer->requestsSent == 1)
        transfer->credentialsAhead = CarriesCredentials(std::string_view(data, size));
    // Every byte that moves, header lines included, keeps the receive
    // time-out from expiring.
    if (type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT || type == CURLINFO_HEADER_IN ||
        type == CURLINFO_DATA_IN)
        transfer->idle.OnActivity();
    return 0;
}

// Makes the socket of a new connection as curl itself would, and keeps why
// it could not be made: errno itself is anyone's once the loop goes on with
// the other transfers.
curl_socket_t OnOpenSocket(void* userData, curlsocktype, curl_sockaddr* address) noexcept
{
    const curl_socket_t made = ::socket(address->family, address->socktype, address->protocol);
#ifndef _WIN32
    if (made == CURL_SOCKET_BAD)
        static_cast<TransferState*>(userData)->socketErrno = errno;
#else
    static_cast<void>(userData);
#endif
    return made;
}

// Called by curl when it has made the socket of a new connection: connecting
// has a time-out of its own.
int OnSocketMade(void* userData, curl_socket_t, curlsocktype) noexcept
{
    static_cast<TransferState*>(userData)->idle.OnConnecting();
    return CURL_SOCKOPT_OK;
}

bool IsConnectionReset(long osErrno)
{
    return osErrno == ECONNRESET || osErrno == EPIPE || osErrno == ECONNABORTED;
}

}  // namespace

HttpClient::HttpClient(std::stop_token giveUp) : m_giveUp(std::move(giveUp))
{
    m_thread.Bind();
}

HttpClient::~HttpClient()
{
    // Nothing is closed on purpose (the owner calls Close()), but the objects
    // are owned, so they go with the client rather than leak.
}

HttpCode HttpClient::Connect(const std::string& host, uint16_t port)
{
    m_thread.Check();
    if (m_session && m_session->connected)
        return HttpCode::Ok;

    if (!m_session) {
        InitCurlOnce();
        auto session = std::make_unique<Session>();
        session->curl = curl_easy_init();
        session->names = curl_share_init();
        if (!session->curl || !session->names)
            return HttpCode::SessionOption;
        m_session = std::move(session);

        const HttpTimeouts timeouts = CurrentHttpTimeouts();
        m_session->receiveTimeout = std::chrono::milliseconds(timeouts.sendReceiveMs);
        // The receive time-out is an idle time-out (ReceiveIdleClock, fed by
        // OnDebug and looked at by the loop): a reply may take longer than
        // one time-out as long as its bytes keep coming. The total time-out
        // bounds a camera that trickles bytes just often enough: two
        // round trips (a challenge and its answer), each with its connect and
        // its send and receive stages.
        const long totalMs = 2 * (timeouts.connectMs + 2 * timeouts.sendReceiveMs);

        CURL* curl = m_session->curl;
        const bool ok = curl_share_setopt(m_session->names, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
                        curl_easy_setopt(curl, CURLOPT_SHARE, m_session->names) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_PROXY, "") == CURLE_OK &&
                        // A redirect is not followed: it would carry the
                        // credentials to whatever host it names.
                        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http") == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_NETRC, CURL_NETRC_IGNORED) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeaderLine) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBodyData) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &OnDebug) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &OnSocketMade) == CURLE_OK &&
                        // A transfer that ends while its name is still
                        // being looked up leaves the look-up's thread to
                        // finish on its own: waiting for it would hold up
                        // the loop, and every other camera on it, for as
                        // long as the name server stays silent.
                        curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK &&
                        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L) == CURLE_OK;
        if (!ok)
            return HttpCode::SessionOption;
    }

    // The "connection" is where the camera is; the socket itself is opened
    // by the transfer, as the cameras' reply closes it after every request.
    m_session->host = host;
    m_session->port = port;
    m_session->connected = true;
    return HttpCode::Ok;
}

HttpCode HttpClient::SetCredentials(const std::string& account, const std::string& password)
{
    m_thread.Check();
    if (!m_session || !m_session->connected)
        return HttpCode::Ok;
    CURL* curl = m_session->curl;
    // curl answers the camera's Basic or Digest challenge; no Authorization
    // header is ever built here, and none is sent before a challenge. Only
    // these two schemes: they are the ones an account and password can
    // answer, and a camera or proxy that offers Negotiate or NTLM as well
    // would otherwise get an attempt at those and no credentials at all.
    // SetCredentials reports no failure of its own: credentials curl could
    // not take show up as the camera's 401, so the results are dropped.
    (void)curl_easy_setopt(curl, CURLOPT_USERNAME, account.c_str());
    (void)curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    (void)curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    m_session->hasCredentials = true;
    return HttpCode::Ok;
}

HttpCode HttpClient::OpenRequest(const std::string& pathWithQuery)
{
    m_thread.Check();
    if (!m_session || !m_session->connected)
        return HttpCode::NoConnection;
    CloseRequest();

    auto request = std::make_unique<Request>();
    request->path = pathWithQuery;
    for (const char* header : kFixedHeaders) {
        curl_slist* list = curl_slist_append(request->headers, header);
        if (!list)
            return HttpCode::ConnectionFailed;  // out of memory: no request
        request->headers = list;
    }
    m_request = std::move(request);
    return HttpCode::Ok;
}

HttpCode HttpClient::SendRequest()
{
    m_thread.Check();
    TransferLoop loop;
    return loop.RunToEnd(SendRequestOn(loop));
}

Task<HttpCode> HttpClient::SendRequestOn(TransferLoop& loop)
{
    m_thread.Check();
    HttpCode code = co_await TransferRequestOn(loop);
    // A camera that takes a nonce for one request only, or whose nonce has
    // expired, refuses what curl sent ahead on the session with a fresh
    // challenge, which curl does not answer in the same transfer; the
    // request goes once more with curl's answer to that challenge.
    if (code == HttpCode::Ok && m_request && m_request->RefusedAhead())
        code = co_await TransferRequestOn(loop);
    co_return code;
}

Task<HttpCode> HttpClient::TransferRequestOn(TransferLoop& loop)
{
    if (!m_request || !m_session || !m_session->curl)
        co_return HttpCode::NoRequest;
    Request& request = *m_request;
    request.ResetOutcome();
    TransferState& transfer = request.transfer;
    CURL* curl = m_session->curl;

    // Host, port, path and query go in as separate parts, so that no part can
    // spill into another.
    const std::optional<std::string> urlHost = UrlHostForCamera(m_session->host);
    std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
    if (!urlHost || !url) {
        CloseRequest();
        co_return HttpCode::SendFailed;
    }
    const std::string_view pathWithQuery(request.path);
    const std::size_t question = pathWithQuery.find('?');
    const std::string path(pathWithQuery.substr(0, question));
    const std::string port = std::to_string(m_session->port);
    bool urlOk = curl_url_set(url.get(), CURLUPART_SCHEME, "http", 0) == CURLUE_OK &&
                 curl_url_set(url.get(), CURLUPART_HOST, urlHost->c_str(), 0) == CURLUE_OK &&
                 curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) == CURLUE_OK &&
                 curl_url_set(url.get(), CURLUPART_PATH, path.empty() ? "/" : path.c_str(), 0) == CURLUE_OK;
    if (urlOk && question != std::string_view::npos) {
        const std::string query(pathWithQuery.substr(question + 1));
        urlOk = curl_url_set(url.get(), CURLUPART_QUERY, query.c_str(), 0) == CURLUE_OK;
    }
    if (!urlOk || curl_easy_setopt(curl, CURLOPT_CURLU, url.get()) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, request.headers) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &transfer) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &transfer) != CURLE_OK) {
        // Clearing a pointer option cannot fail.
        (void)curl_easy_setopt(curl, CURLOPT_CURLU, nullptr);
        CloseRequest();
        co_return HttpCode::SendFailed;
    }

    // Only a connection that could not be made at all is tried again.
    const int attempts = 1 + std::max(0, CurrentHttpTimeouts().connectRetries);
    CURLcode result = CURLE_OK;
    char curlError[CURL_ERROR_SIZE] = {};
    (void)curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    std::unique_ptr<curl_slist, CurlSlistDeleter> resolvedHere;
    const auto noSocketUntil =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(CurrentHttpTimeouts().connectMs);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        request.ResetOutcome();
        transfer.idle = ReceiveIdleClock(m_session->receiveTimeout);
        curlError[0] = '\0';
        result = co_await loop.Transfer(curl, m_giveUp, &transfer.idle);
        // Given up: no attempt more, no new look-up of the name.
        if (m_giveUp.stop_requested())
            break;
        // No socket for the camera because this process (or the system) is
        // out of descriptors: our shortage, not the camera's fault. Another
        // transfer or file may give one back soon; the camera gets the
        // connect time-out's worth of waiting for it, while the loop goes on
        // with the other transfers.
        if (result == CURLE_COULDNT_CONNECT && NoSocketToSpare(curl, transfer.socketErrno) &&
            std::chrono::steady_clock::now() < noSocketUntil) {
            co_await loop.Pause(kNoSocketPause);
            --attempt;
            continue;
        }
        // curl looks a name up on a thread of its own; when the process has
        // no thread to spare at all, the name is looked up here instead,
        // holding up the loop meanwhile, as our own shortage is no fault of
        // the camera's.
        if (result == CURLE_COULDNT_RESOLVE_HOST && !resolvedHere && ResolverThreadFailed(curlError)) {
            resolvedHere = ResolveHere(*urlHost, m_session->port);
            if (resolvedHere && curl_easy_setopt(curl, CURLOPT_RESOLVE, resolvedHere.get()) == CURLE_OK) {
                --attempt;
                continue;
            }
        }
        // A query that fails leaves the value as set here, which reads as
        // "no connection" and "no figure".
        curl_off_t connectTime = 0;
        (void)curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
        const bool notConnected = result == CURLE_COULDNT_CONNECT || (result == CURLE_OPERATION_TIMEDOUT &&
                                                                      connectTime == 0 && transfer.requestsSent == 0);
        if (!notConnected)
            break;
    }

    long osErrno = 0;
    (void)curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno);
    curl_off_t contentLength = -1;
    (void)curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
    // The easy handle must not keep pointing at objects about to go.
    // Clearing a pointer option cannot fail.
    (void)curl_easy_setopt(curl, CURLOPT_CURLU, nullptr);
    (void)curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    (void)curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    (void)curl_easy_setopt(curl, CURLOPT_RESOLVE, nullptr);

    // The reply is final when its headers were complete and curl did not go
    // on with another request: a challenge that curl answers is not final,
    // and a failure after it and before the next status line is a failure
    // to send. A transfer that failed right after a first challenge (the
    // connection for the answer could not be made) counts the same way.
    bool finalHeaders = transfer.headersComplete && transfer.answeredRequest == transfer.requestsSent;
    if (finalHeaders && result != CURLE_OK && transfer.status == 401 && transfer.challengeOffered &&
        transfer.unauthorizedReplies == 1 && m_session->hasCredentials)
        finalHeaders = false;

    if (finalHeaders) {
        request.sent = true;
        request.finalStatus = transfer.status;
        request.contentLength = contentLength;
        // A short body is the end of the data, as the reads count it; our
        // own stop on a full buffer is no failure either.
        request.bodyFailed =
            result != CURLE_OK && result != CURLE_PARTIAL_FILE && !(result == CURLE_WRITE_ERROR && transfer.bodyCut);
        co_return HttpCode::Ok;
    }

    const bool reset = (result == CURLE_RECV_ERROR || result == CURLE_SEND_ERROR) && IsConnectionReset(osErrno);
    CloseRequest();
    co_return reset ? HttpCode::ConnectionReset : HttpCode::SendFailed;
}

uint32_t HttpClient::GetStatusCode() const
{
    m_thread.Check();
    if (!m_request || !m_request->sent)
        return 0;
    return m_request->finalStatus;
}

HttpCode HttpClient::ReadBody(char* buffer, uint32_t& length, const BodyRules& rules)
{
    m_thread.Check();
    const uint32_t bufferSize = length;
    length = 0;
    if (!m_request)
        return HttpCode::BadStatus;
    std::string_view body;
    const HttpCode code = TakeBody(bufferSize, rules, body);
    if (!body.empty())
        std::memcpy(buffer, body.data(), body.size());
    length = static_cast<uint32_t>(body.size());
    CloseRequest();
    return code;
}

HttpCode HttpClient::ReadBody(std::string& body, uint32_t maxLength, const BodyRules& rules)
{
    m_thread.Check();
    body.clear();
    if (!m_request)
        return HttpCode::BadStatus;
    std::string_view kept;
    const HttpCode code = TakeBody(maxLength, rules, kept);
    body.assign(kept);
    CloseRequest();
    return code;
}

HttpCode HttpClient::TakeBody(uint32_t bufferSize, const BodyRules& rules, std::string_view& body) const
{
    body = {};
    switch (GetStatusCode()) {
    case 200: {
        const Request& request = *m_request;
        uint32_t wanted = 0;
        if (rules.bounded) {
            if (request.contentLength < 0)
                return HttpCode::NoContentLength;
            if (static_cast<uint64_t>(request.contentLength) > bufferSize)
                return HttpCode::BodyTooLong;
            wanted = static_cast<uint32_t>(request.contentLength);
        } else if (request.contentLength > 0) {
            wanted = static_cast<uint32_t>(
                std::min<uint64_t>(static_cast<uint64_t>(request.contentLength), std::min(bufferSize, kMaxBodyBytes)));
        }
        const uint32_t available = std::min(wanted, request.transfer.bodyBytes);
        if (available < wanted && (request.bodyFailed || rules.bounded)) {
            // Failed reads hand back no length, so no caller can take the
            // missing bytes for data.
            return request.bodyFailed ? HttpCode::ReadFailed : HttpCode::BodyTooLong;
        }
        if (available > 0)
            body = std::string_view(request.transfer.body.get(), available);
        return HttpCode::Ok;
    }
    case 401:
        return HttpCode::Status401;
    case 404:
        return rules.report404 ? HttpCode::Status404 : HttpCode::BadStatus;
    case 503:
        return HttpCode::Status503;
    default:
        return HttpCode::BadStatus;
    }
}

void HttpClient::CloseRequest()
{
    m_thread.Check();
    m_request.reset();
}

HttpCode HttpClient::Close()
{
    m_thread.Check();
    CloseRequest();
    m_session.reset();
    return HttpCode::Ok;
}
