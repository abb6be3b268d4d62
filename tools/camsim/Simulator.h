#pragma once

// A fleet of simulated network cameras, each a real HTTP/1.1 server on a
// loopback address. It answers the administration CGI (settings query) and
// the card-control CGI (mount, unmount, card information), checks Basic or
// Digest credentials, keeps a card state that mounts and unmounts change, and
// misbehaves on demand (see Fault).
//
// Threads: Start() starts one accepting thread for the whole fleet and one
// short-lived thread per connection. Every public function may be called from
// any thread; Stop() (and the destructor) end and join all of them promptly,
// even while connections are held open by a silent camera.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace camsim {

enum class Auth {
    None,
    Basic,
    Digest,  // MD5, qop="auth"
};

enum class Fault {
    None,
    Refuse,            // nothing listens on the camera's port: connects are refused
    Silent,            // accept and read the request, never answer (until Stop)
    ResetBeforeReply,  // read the request, then reset the connection (RST) before any byte
    ResetDuringBody,   // send the head and part of the body, then reset
    Status401,
    Status404,
    Status500,
    Status503,
    NoContentLength,      // the normal reply without a Content-Length header
    ShortBody,            // Content-Length larger than the body, then an orderly close
    OversizedBody,        // announce and stream oversizedBytes; stops when the client closes
    MalformedStatusLine,  // "HTTX/1.1 2OO Fine" instead of a status line
    EmptyBody,            // 200 with Content-Length: 0
};

// How a Digest camera takes back the nonces it issued.
enum class NonceUse {
    Reusable,   // a nonce answers any number of requests, each with a higher nonce count
    SingleUse,  // a nonce answers one request; a later one gets a fresh challenge
    Stale,      // every answer is refused, and every challenge says stale=true
};

// Which requests a fault hits. Authentication is always checked first: the
// fault hits only requests that passed it (every request of a camera without
// authentication), so the challenge round of Basic and Digest stays intact.
enum class FaultScope {
    All,
    SettingsQuery,  // GET /admin/-set-?...
    CardRequest,    // GET /cgi-bin/cardctrl?...
};

// Card states of a simulated camera, as its "sdst" line reports them and the
// fleet file's card key names them (none, inserted, mounted).
namespace CardState {
inline constexpr int kNone = 0;
inline constexpr int kInserted = 1;  // inserted and not mounted
inline constexpr int kMounted = 2;
}  // namespace CardState

struct CameraConfig
{
    std::string name;                   // identifies the camera in the fleet and in the recorded requests
    std::string address = "127.0.0.1";  // 127.0.0.0/8 or ::1 only
    uint16_t port = 0;                  // 0 = a free port, chosen at Start()
    std::string model = "OCL-D110";     // value of "Valra00" in the settings reply
    std::string account = "root";
    std::string password = "pass";  // the password this camera accepts
    // Written to the camera specification file instead of `password` when not
    // empty: the way to describe a camera whose administrator typed a wrong one.
    std::string cameraFilePassword;
    Auth auth = Auth::Digest;
    NonceUse nonceUse = NonceUse::Reusable;  // Digest only
    int cardState = CardState::kInserted;
    bool cardInUse = false;                // mount and unmount answer 102
    int mountResultOverride = -1;          // >= 0: mount and unmount answer this code, state unchanged
    int32_t capacityKiB = 7634944;         // "sdcc"
    int32_t usedKiB = 1048576;             // "sduc"
    std::string recordingModes = "00000";  // "sddr"
    int cardAccess = 0;                    // "sdac"
    int settingsStatus = 0;                // the digit of the "Status=" line
    bool lfOnly = false;                   // LF instead of CR LF, in the head and the body
    Fault fault = Fault::None;
    FaultScope faultScope = FaultScope::All;
    int delayMs = 0;      // wait this long before every answer that is not a challenge
    int bodyDelayMs = 0;  // and this long between the head and the body of a 200 reply
    // A further WWW-Authenticate value offered before the camera's own
    // challenge, such as "Negotiate" from a web server that also offers
    // single sign-on; empty: none. Only the camera's own scheme is accepted.
    std::string extraChallenge;
    uint64_t oversizedBytes = 200ull * 1024 * 1024;
    // Bodies sent verbatim instead of the generated ones (after authentication,
    // faults still apply): for replies of exact sizes or odd shapes.
    std::optional<std::string> settingsBody;
    std::optional<std::string> controlBody;  // answer to m=0 and m=1
    std::optional<std::string> infoBody;     // answer to i=1
};

struct RecordedRequest
{
    std::string camera;                                        // CameraConfig::name
    std::string requestLine;                                   // exactly as received, without its line end
    std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent, values trimmed
    std::string rawHead;                             // every byte of the head, request line to the empty line included
    bool authenticated = false;                      // passed authentication (always true for Auth::None)
    std::chrono::steady_clock::time_point received;  // when its head was read whole
};

class Simulator
{
public:
    explicit Simulator(std::vector<CameraConfig> cameras);
    ~Simulator();  // stops

    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Binds every camera and starts serving. False (with the reason) when an
    // address is not loopback, two cameras share a name, or a bind fails; then
    // nothing is left listening. Call once.
    [[nodiscard]] bool Start(std::string* error = nullptr);
    // Ends every connection and joins every thread. Idempotent.
    void Stop();

    // Every function that takes a name aborts on an unknown name: a test typo
    // should fail loudly, not talk to port 0.
    uint16_t PortOf(const std::string& name) const;             // after Start
    const CameraConfig& Camera(const std::string& name) const;  // as started: port filled in
    std::vector<CameraConfig> Cameras() const;                  // all, as started, in fleet order
    int CardStateOf(const std::string& name) const;             // after mounts and unmounts
    void SetCardState(const std::string& name, int cardState);
    // From the next request on; the nonces issued so far stay valid.
    void SetNonceUse(const std::string& name, NonceUse use);

    // The most recent requests, in arrival order, all cameras. Only the last
    // RequestRecordLimit() are kept, so that a long-running simulator does
    // not grow with every request it serves.
    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> RequestsOf(const std::string& name) const;
    void ClearRequests();
    static constexpr size_t kDefaultRequestRecordLimit = 1024;
    // 0 keeps no record at all. Older records beyond a lower limit go at once.
    void SetRequestRecordLimit(size_t limit);
    size_t RequestRecordLimit() const;

    // Connections being served right now (silent ones included).
    int ActiveConnections() const;
    // Body bytes written to the camera's clients so far.
    uint64_t BodyBytesSent(const std::string& name) const;

    class Impl;  // the inside; named here only so that its source files can reach it

private:
    std::unique_ptr<Impl> m_impl;
};

// The demo fleet: one camera for every outcome of a run (mounted, not mounted,
// no card, card in use, unsupported model, wrong password, unreachable, slow,
// and the recording-mode variants), each on its own loopback address
// (127.0.0.11, 127.0.0.12, ...) at basePort, basePort+1, ...
// basePort 0 gives every camera a free port at Start().
std::vector<CameraConfig> DefaultDemoFleet(uint16_t basePort = 47101);

// Reads a fleet file (INI-like, one "[camera NAME]" section per camera; the
// format is described in docs/camsim.md). On failure returns false with an
// error message naming the line, and leaves fleet unchanged.
[[nodiscard]] bool LoadFleetFile(const std::string& path, std::vector<CameraConfig>& fleet, std::string& error);
[[nodiscard]] bool ParseFleetText(const std::string& text, std::vector<CameraConfig>& fleet, std::string& error);

// The camera specification file for a fleet: "Fenrowtool", then one
// "host,account,password,port" line per camera (cameraFilePassword when set).
// Pass Simulator::Cameras() so that chosen ports are the real ones.
std::string CameraFileText(const std::vector<CameraConfig>& fleet);
[[nodiscard]] bool WriteCameraFile(const std::vector<CameraConfig>& fleet, const std::string& path,
                                   std::string* error = nullptr);

const char* FaultName(Fault fault);      // as in fleet files: "none", "refuse", "reset-before-reply", ...
const char* AuthName(Auth auth);         // "none", "basic", "digest"
const char* NonceUseName(NonceUse use);  // "reusable", "single-use", "stale"

}  // namespace camsim
