// One connection of one simulated camera: read a request, check the
// credentials, then answer as the camera would, or misbehave as configured.

#include "tools/camsim/CameraReplies.h"
#include "tools/camsim/HttpMessage.h"
#include "tools/camsim/SimulatorImpl.h"
#include "tools/camsim/Socket.h"

#include <algorithm>
#include <chrono>

namespace camsim {

namespace {

using detail::SocketHandle;
using detail::WaitResult;

// ReadHead tests for a complete head before it tests this limit, and each receive adds up to 4096
// bytes. A buffer can therefore reach about 20 KiB before it is dropped, and a head that completes
// in that last chunk is still accepted.
constexpr size_t kMaxHeadBytes = 16 * 1024;
// A client that opens a connection and sends no complete head in this time
// is dropped, so an idle socket cannot pin a thread for ever.
constexpr int kRequestTimeoutMs = 10000;
// The filler block that StreamOversized repeats. Only this one block is held in memory, however
// large oversizedBytes is.
constexpr size_t kStreamChunk = 64 * 1024;
// Pause between the partial body and the reset, so that the bytes are in the
// client's hands before the reset arrives.
constexpr int kResetAfterPartialMs = 100;

// Which camera CGI a request names. Any other path, or a cardctrl query other than the three known
// ones, is Unknown.
enum class Route { Settings, Mount, Unmount, Info, Unknown };

// Path and query are compared exactly. "m=1&x=2", "M=1" and a bare /cgi-bin/cardctrl with no query
// all give Unknown. Because the query comes from the origin form, an absolute-form target routes
// like its path.
Route RouteOf(const detail::ParsedRequest& request)
{
    if (request.path == "/admin/-set-")
        return Route::Settings;
    if (request.path == "/cgi-bin/cardctrl") {
        if (request.query == "m=1")
            return Route::Mount;
        if (request.query == "m=0")
            return Route::Unmount;
        if (request.query == "i=1")
            return Route::Info;
    }
    return Route::Unknown;
}

// Decides whether the configured fault applies to this request. Scope CardRequest covers mount,
// unmount and info, but not Unknown paths. Scope All covers every route, so status-500 with scope
// all answers 500 even for a path the camera does not have.
bool FaultHits(const CameraConfig& config, Route route)
{
    if (config.fault == Fault::None)
        return false;
    switch (config.faultScope) {
    case FaultScope::All:
        return true;
    case FaultScope::SettingsQuery:
        return route == Route::Settings;
    case FaultScope::CardRequest:
        return route == Route::Mount || route == Route::Unmount || route == Route::Info;
    }
    return false;
}

// Reads until a whole head arrived. Empty on close, stop, time-out or a head
// too large to be a camera request.
std::string ReadHead(SocketHandle fd, SocketHandle wakeFd)
{
    std::string buffer;
    char chunk[4096];
    for (;;) {
        // A head is returned as soon as its blank line is in the buffer. Any bytes received after
        // it are cut off by substr and never read as another request.
        if (size_t length = detail::HeadLength(buffer))
            return buffer.substr(0, length);
        if (buffer.size() > kMaxHeadBytes)
            return {};
        if (detail::WaitReadable(fd, wakeFd, kRequestTimeoutMs) != WaitResult::Ready)
            return {};
        size_t n = 0;
        const detail::ReceiveResult result = detail::Receive(fd, chunk, sizeof chunk, n);
        // Again means nothing was read this time, so the loop goes back to waiting.
        if (result == detail::ReceiveResult::Again)
            continue;
        if (result == detail::ReceiveResult::Ended)
            return {};
        buffer.append(chunk, n);
    }
}

// Holds the connection without a word until the client leaves or Stop comes.
void StaySilent(SocketHandle fd, SocketHandle wakeFd)
{
    char sink[4096];
    for (;;) {
        if (detail::WaitReadable(fd, wakeFd, -1) != WaitResult::Ready)
            return;
        size_t n = 0;
        // Whatever the client sends is read and thrown away; only a close or a wake signal ends
        // the loop.
        const detail::ReceiveResult result = detail::Receive(fd, sink, sizeof sink, n);
        if (result == detail::ReceiveResult::Ended)
            return;
    }
}

// Each line is 63 bytes with CRLF or 62 with LF, and neither divides 65536. The resize cuts the
// last line: with CRLF, 1040 lines fill 65520 bytes and 16 bytes of a 1041st remain. Because
// blocks are sent back to back, that cut line runs straight into the next block's "Xpad00=".
std::string FillerBlock(bool lfOnly)
{
    const std::string line = std::string("Xpad00=") + std::string(54, 'x') + (lfOnly ? "\n" : "\r\n");
    std::string block;
    while (block.size() < kStreamChunk)
        block += line;
    block.resize(kStreamChunk);
    return block;
}

// Serves one request per connection. Every path through Serve ends with the socket closed:
// gracefully, with a reset, or plainly. Card state, nonces and the byte counter live in the
// CameraRuntime that all connections of one camera share. Card state and nonces are touched only
// under m_sim.m_mutex.
class Connection
{
public:
    Connection(Simulator::Impl& sim, CameraRuntime& camera, SocketHandle fd)
        : m_sim(sim), m_camera(camera), m_config(camera.config), m_fd(fd), m_wake(sim.m_wake.WaitHandle())
    {}

    void Serve();

private:
    bool Authenticate(const detail::ParsedRequest& request);
    std::vector<std::pair<std::string, std::string>> Challenge();
    void SendStatus(int status, bool withChallenge,
                    const std::vector<std::pair<std::string, std::string>>& extraHeaders = {});
    bool SendHead(const std::string& head);
    void SendBody(int status, const std::string& body, Fault fault);
    bool Send(const std::string& bytes) { return detail::SendAll(m_fd, m_wake, bytes.data(), bytes.size()); }
    bool SendBodyBytes(const char* data, size_t size);
    void StreamOversized(const std::string& prefix);
    void CloseGracefully() { detail::CloseGracefully(m_fd, m_wake); }

    Simulator::Impl& m_sim;
    CameraRuntime& m_camera;
    const CameraConfig& m_config;
    SocketHandle m_fd;
    SocketHandle m_wake;
    bool m_headOnly = false;  // a HEAD request: every reply goes out without its body
};

// The order matters. A malformed request gets 400 and a failed login gets 401 before any delay or
// fault applies, so faults only shape replies to well-formed, authenticated requests.
void Connection::Serve()
{
    const std::string head = ReadHead(m_fd, m_wake);
    if (head.empty()) {
        detail::CloseSocket(m_fd);
        return;
    }
    detail::ParsedRequest request;
    const bool wellFormed = detail::ParseRequestHead(head, request);
    const bool authenticated = wellFormed && Authenticate(request);
    // The request is recorded before any reply, so the log holds it even when the reply is a fault
    // or the client leaves. For a malformed head the log gets whatever ParseRequestHead filled in
    // before it failed.
    m_sim.Record({m_config.name, request.requestLine, request.headers, request.rawHead, authenticated,
                  std::chrono::steady_clock::now()});
    // This is set before the first send, so a HEAD that earns a 401 also gets only the head.
    m_headOnly = wellFormed && request.method == "HEAD";

    if (!wellFormed) {
        SendStatus(400, false);
        return;
    }
    if (!authenticated) {
        SendStatus(401, true);
        return;
    }

    const Route route = RouteOf(request);
    const Fault fault = FaultHits(m_config, route) ? m_config.fault : Fault::None;
    // The delay comes before the fault, so a delayed camera also delays its faults. A true return
    // from the sleep drops the connection with no reply at all.
    if (m_config.delayMs > 0 && detail::SleepUnlessStopped(m_wake, m_config.delayMs)) {
        detail::CloseSocket(m_fd);
        return;
    }
    // These faults replace the reply outright. Faults that only distort the body fall through to
    // default and are applied in SendBody once the normal body is built.
    switch (fault) {
    case Fault::Silent:
        StaySilent(m_fd, m_wake);
        detail::CloseSocket(m_fd);
        return;
    case Fault::ResetBeforeReply:
        detail::CloseWithReset(m_fd);
        return;
    case Fault::Status401:
        SendStatus(401, true);
        return;
    case Fault::Status404:
        SendStatus(404, false);
        return;
    case Fault::Status500:
        SendStatus(500, false);
        return;
    case Fault::Status503:
        SendStatus(503, false);
        return;
    default:
        break;
    }

    // The method is checked only after the faults, so a POST to a camera with a status-500 fault
    // gets 500, not 405.
    if (request.method != "GET" && request.method != "HEAD") {
        SendStatus(405, false, {{"Allow", "GET, HEAD"}});
        return;
    }
    std::string body;
    switch (route) {
    case Route::Settings:
        // An override body from the fleet file is sent exactly as written, whatever the camera's
        // state.
        body = m_config.settingsBody ? *m_config.settingsBody : detail::SettingsBody(m_config);
        break;
    case Route::Mount:
    case Route::Unmount: {
        int result = 0;
        {
            // Card state is shared by every connection to this camera. Holding the mutex makes the
            // read, change and write of a mount or unmount one step against concurrent requests.
            std::lock_guard lock(m_sim.m_mutex);
            // HEAD asks what GET would answer and changes nothing.
            int scratchState = m_camera.cardState;
            result = detail::ApplyCardControl(m_config, m_headOnly ? scratchState : m_camera.cardState,
                                              route == Route::Mount);
        }
        // The override body ignores the result code, but the mount or unmount above has still
        // changed the stored card state.
        body = m_config.controlBody ? *m_config.controlBody : detail::ControlBody(result, m_config.lfOnly);
        break;
    }
    case Route::Info: {
        int state = 0;
        {
            // Only a snapshot of the state is taken under the lock; the body is built after the
            // lock is released.
            std::lock_guard lock(m_sim.m_mutex);
            state = m_camera.cardState;
        }
        body = m_config.infoBody ? *m_config.infoBody : detail::InfoBody(m_config, state);
        break;
    }
    case Route::Unknown:
        // Reached only when no fault took over, because a scope-All fault answers unknown paths
        // before this point.
        SendStatus(404, false);
        return;
    }
    // The fault passed here is None unless FaultHits matched this route.
    SendBody(200, body, fault);
}

// Auth::None accepts every request, even one with a wrong Authorization header. Otherwise a
// missing header fails at once.
bool Connection::Authenticate(const detail::ParsedRequest& request)
{
    if (m_config.auth == Auth::None)
        return true;
    const auto authorization = detail::FindHeader(request, "Authorization");
    if (!authorization)
        return false;
    const detail::Credentials creds{m_config.account, m_config.password, m_sim.Realm(m_camera)};
    if (m_config.auth == Auth::Basic)
        return detail::CheckBasic(*authorization, creds);
    // Held across CheckDigest because it gets the camera's shared nonce store and, for single-use
    // nonces, the right to use one up.
    std::lock_guard lock(m_sim.m_mutex);
    const bool answered = detail::CheckDigest(*authorization, request.method, request.target, request.origin, creds,
                                              m_camera.nonces, m_camera.nonceUse == NonceUse::SingleUse);
    // A camera whose nonces have all expired by the time they come back.
    return answered && m_camera.nonceUse != NonceUse::Stale;
}

// Builds the WWW-Authenticate headers for a 401. None are built for a camera without
// authentication, even when a challenge is asked for.
std::vector<std::pair<std::string, std::string>> Connection::Challenge()
{
    if (m_config.auth == Auth::None)
        return {};
    std::vector<std::pair<std::string, std::string>> challenges;
    // The extra challenge comes first, so a client sees that scheme before the real one.
    if (!m_config.extraChallenge.empty())
        challenges.emplace_back("WWW-Authenticate", m_config.extraChallenge);
    const std::string realm = m_sim.Realm(m_camera);
    if (m_config.auth == Auth::Basic) {
        challenges.emplace_back("WWW-Authenticate", detail::BasicChallenge(realm));
    } else {
        // Every digest challenge issues a fresh nonce into the shared store, so this needs the
        // mutex too.
        std::lock_guard lock(m_sim.m_mutex);
        challenges.emplace_back("WWW-Authenticate", detail::DigestChallenge(realm, m_camera.nonces.Issue(),
                                                                            m_camera.nonceUse == NonceUse::Stale));
    }
    return challenges;
}

// The body is the status and reason on one line. For 404 with CRLF that is "404 Not Found\r\n", 15
// bytes, and 15 is the Content-Length. Challenge headers come before extraHeaders.
void Connection::SendStatus(int status, bool withChallenge,
                            const std::vector<std::pair<std::string, std::string>>& extraHeaders)
{
    const std::string body =
        std::to_string(status) + " " + detail::ReasonPhrase(status) + (m_config.lfOnly ? "\n" : "\r\n");
    auto headers = withChallenge ? Challenge() : std::vector<std::pair<std::string, std::string>>{};
    headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());
    const std::string head = detail::BuildReplyHead(status, headers, body.size(), m_config.lfOnly);
    if (Send(head))
        SendBodyBytes(body.data(), body.size());
    // The connection is closed gracefully even when the head could not be sent.
    CloseGracefully();
}

// After the head, waits bodyDelayMs before the body, except for HEAD, where no body follows. False
// means the send failed or Stop came during the wait, and callers then skip the body.
bool Connection::SendHead(const std::string& head)
{
    if (!Send(head))
        return false;
    return m_config.bodyDelayMs <= 0 || m_headOnly || !detail::SleepUnlessStopped(m_wake, m_config.bodyDelayMs);
}

// For HEAD it reports success without sending, so callers go on to close in the normal way.
bool Connection::SendBodyBytes(const char* data, size_t size)
{
    if (m_headOnly)
        return true;
    if (!detail::SendAll(m_fd, m_wake, data, size))
        return false;
    // Only bytes whose send succeeded are counted. The counter is atomic, so no mutex is taken.
    m_camera.bodyBytesSent.fetch_add(size);
    return true;
}

void Connection::SendBody(int status, const std::string& body, Fault fault)
{
    const bool lf = m_config.lfOnly;
    switch (fault) {
    case Fault::NoContentLength:
        // Without a Content-Length the client can find the end of the body only when the
        // connection closes.
        if (SendHead(detail::BuildReplyHead(status, {}, std::nullopt, lf)))
            SendBodyBytes(body.data(), body.size());
        CloseGracefully();
        return;
    case Fault::ShortBody:
        // Announce more than will come, then end the connection in order.
        if (SendHead(detail::BuildReplyHead(status, {}, body.size() + 100, lf)))
            SendBodyBytes(body.data(), body.size());
        CloseGracefully();
        return;
    case Fault::EmptyBody:
        // The head announces zero bytes and the built body is dropped.
        SendHead(detail::BuildReplyHead(status, {}, uint64_t{0}, lf));
        CloseGracefully();
        return;
    case Fault::MalformedStatusLine:
        // The given status line replaces the real one, so the status argument does not reach the
        // wire.
        if (SendHead(detail::BuildReplyHead(status, {}, body.size(), lf, "HTTX/1.1 2OO Fine")))
            SendBodyBytes(body.data(), body.size());
        CloseGracefully();
        return;
    case Fault::ResetDuringBody: {
        // At least one body byte goes out and at least one is missing.
        const size_t part = body.size() < 2 ? body.size() : std::max<size_t>(1, body.size() / 2);
        const uint64_t announced = body.size() < 2 ? body.size() + 1 : body.size();
        if (SendHead(detail::BuildReplyHead(status, {}, announced, lf)) && SendBodyBytes(body.data(), part))
            (void)detail::SleepUnlessStopped(m_wake, kResetAfterPartialMs);  // reset either way
        // If the head or the partial body could not be sent, there is no pause and the reset
        // follows at once.
        detail::CloseWithReset(m_fd);
        return;
    }
    case Fault::OversizedBody:
        StreamOversized(body);
        return;
    default:
        if (SendHead(detail::BuildReplyHead(status, {}, body.size(), lf)))
            SendBodyBytes(body.data(), body.size());
        CloseGracefully();
        return;
    }
}

// Content-Length is oversizedBytes, not the size of the body. With total 100000 and a 300-byte
// prefix, the prefix goes out, then one full 65536-byte block, then 34164 bytes. When total is
// smaller than the prefix, only the first total bytes of the prefix are sent.
void Connection::StreamOversized(const std::string& prefix)
{
    const uint64_t total = m_config.oversizedBytes;
    // A failed head is followed by a plain close, not a graceful one.
    if (!SendHead(detail::BuildReplyHead(200, {}, total, m_config.lfOnly))) {
        detail::CloseSocket(m_fd);
        return;
    }
    // HEAD gets the large Content-Length and no body.
    if (m_headOnly) {
        CloseGracefully();
        return;
    }
    // The real reply comes first, so the start of the body still parses;
    // the rest is filler streamed from one block, never held whole.
    uint64_t sent = std::min<uint64_t>(prefix.size(), total);
    bool ok = SendBodyBytes(prefix.data(), static_cast<size_t>(sent));
    const std::string block = FillerBlock(m_config.lfOnly);
    while (ok && sent < total) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), total - sent));
        ok = SendBodyBytes(block.data(), n);
        sent += n;
    }
    // A failed send part-way through ends with a plain close instead of a graceful one.
    if (ok)
        CloseGracefully();
    else
        detail::CloseSocket(m_fd);
}

}  // namespace

// Blocks the calling thread for the whole exchange, delays and silent holds included. The socket
// is closed by the time this returns.
void Simulator::Impl::ServeConnection(CameraRuntime& camera, SocketHandle fd)
{
    Connection(*this, camera, fd).Serve();
}

}  // namespace camsim
