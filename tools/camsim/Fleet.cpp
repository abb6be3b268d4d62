// Fleets: the built-in demo fleet, fleet files, and the matching
// camera specification file of a fleet.

#include "tools/camsim/Simulator.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace camsim {

namespace {

// A fault and the word that names it in fleet files.
struct NamedFault
{
    Fault fault;
    const char* name;
};

// The one table both for reading "fault = ..." and for FaultName. A fault left out here can
// neither be set from a file nor named.
constexpr NamedFault kFaults[] = {
    {Fault::None, "none"},
    {Fault::Refuse, "refuse"},
    {Fault::Silent, "silent"},
    {Fault::ResetBeforeReply, "reset-before-reply"},
    {Fault::ResetDuringBody, "reset-during-body"},
    {Fault::Status401, "status-401"},
    {Fault::Status404, "status-404"},
    {Fault::Status500, "status-500"},
    {Fault::Status503, "status-503"},
    {Fault::NoContentLength, "no-content-length"},
    {Fault::ShortBody, "short-body"},
    {Fault::OversizedBody, "oversized-body"},
    {Fault::MalformedStatusLine, "malformed-status-line"},
    {Fault::EmptyBody, "empty-body"},
};

// Strips spaces, tabs and CR at both ends, so files with CRLF line ends parse like LF ones. A line
// of blanks alone becomes empty.
std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// from_chars must consume the whole text. "12" passes, but "12ms", "+12" and an empty value fail.
// Range comes from the field's type: port = 70000 overflows a uint16_t and port = -1 is rejected
// for it. On failure from_chars leaves the field unchanged.
template <typename T>
bool ParseNumber(const std::string& text, T& value)
{
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Exact and case-sensitive, so "Yes" or "TRUE" is an error.
bool ParseBool(const std::string& text, bool& value)
{
    if (text == "yes" || text == "true" || text == "1") {
        value = true;
        return true;
    }
    if (text == "no" || text == "false" || text == "0") {
        value = false;
        return true;
    }
    return false;
}

// \r, \n, \t, \\ and \xHH, so that a body override can hold any byte.
bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last character is an error.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            unsigned value = 0;
            // Exactly two characters must follow the x. "\x4" at the end of the value fails.
            if (i + 2 >= text.size())
                return false;
            // Both characters must be hex digits. from_chars takes no sign or "0x" prefix, so
            // "\x-1" and "\xg1" fail.
            auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            if (ec != std::errc() || end != text.data() + i + 3)
                return false;
            out += static_cast<char>(value);
            // Steps past both digits; the loop's ++i then moves beyond them.
            i += 2;
            break;
        }
        // Any other escape, such as \0 or \", is an error rather than being kept literally.
        default:
            return false;
        }
    }
    return true;
}

// Applies one key = value line to a camera; an error text on failure.
std::string ApplyKey(CameraConfig& c, const std::string& key, const std::string& value)
{
    // Takes its field's type by deduction, so each key gets the range checks of its own field.
    // Like every branch below, it returns an empty text on success. When a key appears twice for
    // one camera, the later line wins.
    auto number = [&](auto& field) -> std::string {
        return ParseNumber(value, field) ? "" : "\"" + value + "\" is not a valid number for " + key;
    };
    auto boolean = [&](bool& field) -> std::string {
        return ParseBool(value, field) ? "" : "\"" + value + "\" is not yes or no for " + key;
    };
    // The field is set only after the whole value has unescaped. Values are trimmed before this,
    // so leading or trailing spaces in a body must be written as \x20.
    auto body = [&](std::optional<std::string>& field) -> std::string {
        std::string text;
        if (!Unescape(value, text))
            return "bad escape in " + key + " (use \\r \\n \\t \\\\ \\xHH)";
        field = text;
        return "";
    };
    if (key == "address") {
        c.address = value;
        return "";
    }
    if (key == "port")
        return number(c.port);
    if (key == "model") {
        c.model = value;
        return "";
    }
    if (key == "account") {
        c.account = value;
        return "";
    }
    if (key == "password") {
        c.password = value;
        return "";
    }
    if (key == "camera_file_password") {
        c.cameraFilePassword = value;
        return "";
    }
    if (key == "auth") {
        // Accepts exactly the words AuthName prints, so the reader and the printer cannot drift
        // apart.
        for (Auth a : {Auth::None, Auth::Basic, Auth::Digest}) {
            if (value == AuthName(a)) {
                c.auth = a;
                return "";
            }
        }
        return "unknown auth \"" + value + "\" (none, basic or digest)";
    }
    if (key == "nonce_use") {
        // Accepts exactly the words NonceUseName prints.
        for (NonceUse use : {NonceUse::Reusable, NonceUse::SingleUse, NonceUse::Stale}) {
            if (value == NonceUseName(use)) {
                c.nonceUse = use;
                return "";
            }
        }
        return "unknown nonce_use \"" + value + "\" (reusable, single-use or stale)";
    }
    if (key == "card") {
        if (value == "none")
            c.cardState = CardState::kNone;
        else if (value == "inserted")
            c.cardState = CardState::kInserted;
        else if (value == "mounted")
            c.cardState = CardState::kMounted;
        else
            return "unknown card \"" + value + "\" (none, inserted or mounted)";
        return "";
    }
    if (key == "card_in_use")
        return boolean(c.cardInUse);
    if (key == "mount_result")
        return number(c.mountResultOverride);
    if (key == "capacity_kib")
        return number(c.capacityKiB);
    if (key == "used_kib")
        return number(c.usedKiB);
    if (key == "recording_modes") {
        c.recordingModes = value;
        return "";
    }
    if (key == "card_access")
        return number(c.cardAccess);
    // One digit, because the settings reply carries the status as a single digit after "Status=".
    if (key == "settings_status") {
        std::string error = number(c.settingsStatus);
        if (error.empty() && (c.settingsStatus < 0 || c.settingsStatus > 9))
            error = "settings_status must be one digit";
        return error;
    }
    if (key == "line_ends") {
        if (value == "lf")
            c.lfOnly = true;
        else if (value == "crlf")
            c.lfOnly = false;
        else
            return "unknown line_ends \"" + value + "\" (crlf or lf)";
        return "";
    }
    if (key == "fault") {
        for (const auto& f : kFaults) {
            if (value == f.name) {
                c.fault = f.fault;
                return "";
            }
        }
        return "unknown fault \"" + value + "\"";
    }
    if (key == "fault_scope") {
        if (value == "all")
            c.faultScope = FaultScope::All;
        else if (value == "settings")
            c.faultScope = FaultScope::SettingsQuery;
        else if (value == "card")
            c.faultScope = FaultScope::CardRequest;
        else
            return "unknown fault_scope \"" + value + "\" (all, settings or card)";
        return "";
    }
    if (key == "delay_ms") {
        std::string error = number(c.delayMs);
        if (error.empty() && c.delayMs < 0)
            error = "delay_ms must not be negative";
        return error;
    }
    if (key == "body_delay_ms") {
        std::string error = number(c.bodyDelayMs);
        if (error.empty() && c.bodyDelayMs < 0)
            error = "body_delay_ms must not be negative";
        return error;
    }
    if (key == "extra_challenge") {
        c.extraChallenge = value;
        return "";
    }
    if (key == "oversized_bytes")
        return number(c.oversizedBytes);
    if (key == "settings_body")
        return body(c.settingsBody);
    if (key == "control_body")
        return body(c.controlBody);
    if (key == "info_body")
        return body(c.infoBody);
    // Unknown keys are errors, so one misspelt key fails the whole file.
    return "unknown key \"" + key + "\"";
}

}  // namespace

// Linear search of kFaults; "?" for any value the table lacks.
const char* FaultName(Fault fault)
{
    for (const auto& f : kFaults) {
        if (f.fault == fault)
            return f.name;
    }
    return "?";
}

// "?" covers values outside the three listed.
const char* AuthName(Auth auth)
{
    switch (auth) {
    case Auth::None:
        return "none";
    case Auth::Basic:
        return "basic";
    case Auth::Digest:
        return "digest";
    }
    return "?";
}

const char* NonceUseName(NonceUse use)
{
    switch (use) {
    case NonceUse::Reusable:
        return "reusable";
    case NonceUse::SingleUse:
        return "single-use";
    case NonceUse::Stale:
        return "stale";
    }
    return "?";
}

namespace {
// The demo fleet's cameras live on 127.0.0.11, 127.0.0.12, ...
constexpr int kDemoFirstAddress = 11;
}  // namespace

std::vector<CameraConfig> DefaultDemoFleet(uint16_t basePort)
{
    std::vector<CameraConfig> fleet;
    // The reference returned is to fleet.back() and goes stale at the next push_back. That is why
    // each camera is set up in its own block before the next add.
    auto add = [&](const char* name) -> CameraConfig& {
        CameraConfig c;
        c.name = name;
        // One loopback address per camera, so that the rows of a run's log
        // can be told apart by their host name.
        c.address = "127.0.0." + std::to_string(kDemoFirstAddress + fleet.size());
        c.port = basePort == 0 ? 0 : static_cast<uint16_t>(basePort + fleet.size());
        fleet.push_back(c);
        return fleet.back();
    };
    {
        auto& c = add("mounted");
        c.cardState = CardState::kMounted;
        c.recordingModes = "10110";
    }
    {
        auto& c = add("not-mounted");
        c.auth = Auth::Basic;
        c.model = "OCL-B210";
        c.cardState = CardState::kInserted;
        c.usedKiB = 0;
    }
    {
        auto& c = add("no-card");
        c.model = "OCL-U120";
        c.cardState = CardState::kNone;
    }
    {
        auto& c = add("card-in-use");
        c.model = "OCL-P310";
        c.cardState = CardState::kMounted;
        c.cardInUse = true;
        c.capacityKiB = 31116288;
        c.usedKiB = 30408704;
    }
    {
        auto& c = add("unsupported");
        c.model = "OCL-X999";
    }
    {
        auto& c = add("wrong-password");
        // The camera file gets "wrong" while the camera checks "secret", so the client logs in
        // with the wrong password.
        c.password = "secret";
        c.cameraFilePassword = "wrong";
    }
    {
        auto& c = add("unreachable");
        c.fault = Fault::Refuse;
    }
    {
        auto& c = add("slow");
        c.auth = Auth::Basic;
        c.model = "OCL-F210";
        c.delayMs = 1500;
        c.cardState = CardState::kMounted;
    }
    {
        // A single-digit "sddr" ended by LF alone: the client reads all five modes.
        auto& c = add("lf-modes");
        c.model = "OCL-M220";
        c.cardState = CardState::kMounted;
        c.lfOnly = true;
        c.recordingModes = "1";
    }
    {
        // "sdac" 1 flags every mode whatever "sddr" says.
        auto& c = add("card-access");
        c.auth = Auth::None;
        c.model = "OCL-K110";
        c.cardState = CardState::kMounted;
        c.cardAccess = 1;
    }
    {
        auto& c = add("card-error");
        c.model = "OCL-D220";
        c.cardState = CardState::kMounted;
        c.mountResultOverride = 5;
    }
    return fleet;
}

// Reads an INI-like text. "#" or ";" lines are comments, "[camera NAME]" starts a camera with
// default settings, and key = value lines apply to the latest camera. The first error stops the
// parse with "line N: " in front of it. fleet is replaced only on success, so a failed parse
// leaves it as it was.
bool ParseFleetText(const std::string& text, std::vector<CameraConfig>& fleet, std::string& error)
{
    std::vector<CameraConfig> parsed;
    std::set<std::string> names;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(lineNumber) + ": " + message;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        // A lone "[" fails here because its last character is not ']'.
        if (line[0] == '[') {
            if (line.back() != ']')
                return fail("a section header must end with ']'");
            const std::string inner = Trim(line.substr(1, line.size() - 2));
            // "[cameras]" is rejected because the seventh character is 's'. A bare "[camera]"
            // passes this test and fails on the empty name below.
            if (inner.rfind("camera", 0) != 0 || (inner.size() > 6 && inner[6] != ' ' && inner[6] != '\t'))
                return fail("unknown section \"" + inner + "\" (expected [camera NAME])");
            const std::string name = Trim(inner.substr(6));
            if (name.empty())
                return fail("a camera needs a name: [camera NAME]");
            // Names must differ exactly; "Front" and "front" count as two cameras.
            if (!names.insert(name).second)
                return fail("a second camera named \"" + name + "\"");
            CameraConfig camera;
            camera.name = name;
            parsed.push_back(camera);
            continue;
        }
        // Splits at the first '=', so a value may itself contain '=', as a digest challenge with
        // realm="x" does.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("expected key = value");
        if (parsed.empty())
            return fail("key before the first [camera NAME] section");
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        std::string message = ApplyKey(parsed.back(), key, value);
        if (!message.empty())
            return fail(message);
    }
    // This error has no line prefix, because it concerns the whole text.
    if (parsed.empty()) {
        error = "the fleet has no camera";
        return false;
    }
    fleet = std::move(parsed);
    return true;
}

bool LoadFleetFile(const std::string& path, std::vector<CameraConfig>& fleet, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (!ParseFleetText(content.str(), fleet, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// CRLF lines: a "Fenrowtool" first line, a comment naming the columns, then
// host,account,password,port per camera.
std::string CameraFileText(const std::vector<CameraConfig>& fleet)
{
    std::string text = "Fenrowtool\r\n";
    text += "# host,account,password,port\r\n";
    for (const auto& camera : fleet) {
        // The client takes IPv6 literals in brackets, as URLs write them.
        const std::string host =
            camera.address.find(':') != std::string::npos ? "[" + camera.address + "]" : camera.address;
        // The camera file password, when set, replaces the real one. This is how a camera is given
        // a client with a wrong password.
        const std::string& password = camera.cameraFilePassword.empty() ? camera.password : camera.cameraFilePassword;
        text += host + "," + camera.account + "," + password + "," + std::to_string(camera.port) + "\r\n";
    }
    return text;
}

// Checking the stream after close catches a failed open, a failed write and a failed close alike.
// error may be null when the caller wants no text.
bool WriteCameraFile(const std::vector<CameraConfig>& fleet, const std::string& path, std::string* error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string text = CameraFileText(fleet);
    if (file)
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace camsim
