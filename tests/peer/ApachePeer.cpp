/*
 * Stands a real Apache in for several cameras at once. Start picks one loopback port per camera,
 * then WriteFiles puts each camera's reply files, the two users files and one configuration into
 * the sandbox, and StartServer runs apache2 as a child. Config reads m_ports, so ports must be
 * chosen before anything is written. Each camera gets a virtual host that either rewrites its
 * paths to static files or sends both paths through one generated Python nph- script. Every
 * request goes to one shared access log tagged with its port, which AccessLogOf splits per camera.
 */
#include "tests/peer/ApachePeer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>

namespace fenrow::test {

namespace {

// Where Debian puts Apache's modules; the configuration loads them one by one.
constexpr char kModules[] = "/usr/lib/apache2/modules";
// Must agree with the realm field in kDigestUsers and with REALM in the script, or every Digest
// answer is refused.
constexpr char kRealm[] = "OCL-D110";

// The account's lines, as "htpasswd -s" and "htdigest" write them for root
// and "pass": {SHA} and the Base64 of SHA-1("pass"); the MD5 of
// "root:OCL-D110:pass".
constexpr char kBasicUsers[] = "root:{SHA}nU4eI71bcnBGqeO0t9tXvY1u5oQ=\n";
constexpr char kDigestUsers[] = "root:OCL-D110:d1d80ffbf0dc1ca50c9a8ab80b6605b6\n";

// The nph- script of a camera: it writes each reply whole, so that its
// Content-Length reaches the client as written. With checkSha256 it asks
// for Digest SHA-256 and checks the answer itself, as mod_auth_digest
// cannot; its nonce is fixed, which a test server may afford.
std::string NphScript(bool checkSha256)
{
    std::string script = R"py(#!/usr/bin/env python3
import hashlib, os, re, sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK_SHA256 = )py";
    // The flag becomes the Python constant CHECK_SHA256, so the same script either guards every
    // request with its 401 challenge or answers every request openly.
    script += checkSha256 ? "True" : "False";
    // The script picks its reply file under r/ by SCRIPT_NAME first, so /admin/-set- reads
    // r/settings whatever the query. Otherwise it goes by the exact query: m=0 or m=1 gives
    // control, i=1 gives info, and anything else gives a 404 with an empty body. Its Digest check
    // recomputes the response from the fixed user, realm, password and nonce with the client's nc
    // and cnonce. It assumes GET and qop=auth, and requires uri to equal REQUEST_URI.
    script += R"py(
REALM, USER, PASSWORD, NONCE = "OCL-D110", "root", "pass", "5fdabe014fa072bd"

def reply(status, body, extra=""):
    head = "HTTP/1.1 %s\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n%sConnection: close\r\n\r\n" % (
        status, len(body), extra)
    sys.stdout.buffer.write(head.encode() + body)
    sys.stdout.buffer.flush()

def sha256(text):
    return hashlib.sha256(text.encode()).hexdigest()

def authorized():
    header = os.environ.get("HTTP_AUTHORIZATION", "")
    if not header.startswith("Digest "):
        return False
    fields = {k: (q if q else p) for k, q, p in re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]*))', header[7:])}
    uri = os.environ.get("REQUEST_URI", "")
    if (fields.get("algorithm") != "SHA-256" or fields.get("username") != USER or fields.get("realm") != REALM
            or fields.get("nonce") != NONCE or fields.get("uri") != uri or fields.get("qop") != "auth"):
        return False
    ha1 = sha256("%s:%s:%s" % (USER, REALM, PASSWORD))
    ha2 = sha256("GET:" + uri)
    expected = sha256(":".join([ha1, NONCE, fields.get("nc", ""), fields.get("cnonce", ""), "auth", ha2]))
    return fields.get("response") == expected

if CHECK_SHA256 and not authorized():
    reply("401 Unauthorized", b"401 Unauthorized\n",
          'WWW-Authenticate: Digest realm="%s", qop="auth", algorithm=SHA-256, nonce="%s"\r\n' % (REALM, NONCE))
    sys.exit(0)
query = os.environ.get("QUERY_STRING", "")
if os.environ.get("SCRIPT_NAME") == "/admin/-set-":
    name = "settings"
else:
    name = {"m=0": "control", "m=1": "control", "i=1": "info"}.get(query)
if name is None:
    reply("404 Not Found", b"")
else:
    with open(os.path.join(HERE, "r", name), "rb") as f:
        reply("200 OK", f.read())
)py";
    return script;
}

// Builds the access rules placed inside a camera's Directory block. Basic and Digest MD5 each read
// their own users file at the sandbox top, since the two file formats differ.
std::string AuthBlock(PeerAuth auth, const std::string& folder)
{
    const std::string realm = std::string("    AuthName \"") + kRealm + "\"\n";
    switch (auth) {
    case PeerAuth::Basic:
        return "    AuthType Basic\n" + realm + "    AuthBasicProvider file\n    AuthUserFile " + folder +
               "/basic-users\n    Require valid-user\n";
    case PeerAuth::DigestMd5:
        return "    AuthType Digest\n" + realm + "    AuthDigestProvider file\n    AuthUserFile " + folder +
               "/digest-users\n    Require valid-user\n";
    case PeerAuth::DigestSha256:
        // The script checks it; Apache only hands it the header.
        return "    CGIPassAuth On\n    Require all granted\n";
    // A camera without authentication grants every request.
    case PeerAuth::None:
        break;
    }
    return "    Require all granted\n";
}

}  // namespace

std::string ApacheServer::FindProgram()
{
    const std::string program = FindServerProgram("apache2");
    // Also empty when mod_cgid is not readable, because every configuration loads it with
    // LoadModule and apache2 would not start without it.
    if (program.empty() || ::access((std::string(kModules) + "/mod_cgid.so").c_str(), R_OK) != 0)
        return {};
    return program;
}

ApacheServer::ApacheServer(std::vector<ApacheCamera> cameras) : m_cameras(std::move(cameras)) {}

ApacheServer::~ApacheServer()
{
    // Stops the child on destruction, so a failed test does not leave Apache running on its ports.
    Stop();
}

uint16_t ApacheServer::PortOf(const std::string& name) const
{
    // After Start, m_ports[i] is the port of m_cameras[i]; before Start, m_ports is empty.
    return PortOfCamera(m_cameras, m_ports, name);
}

std::vector<std::string> ApacheServer::AccessLogOf(const std::string& name, std::size_t expected) const
{
    // All virtual hosts share access.log; only the leading port tells one camera's lines from
    // another's.
    return AccessLogLinesOf(m_sandbox.File("access.log"), PortOf(name), expected);
}

bool ApacheServer::WriteFiles(std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    // run holds the pid file, the runtime folder and the cgid socket that Config names.
    fs::create_directories(m_sandbox.File("run"), failed);
    for (const ApacheCamera& camera : m_cameras) {
        // Checked camera by camera as the loop reaches it, so files of earlier cameras may already
        // be written when a later one is refused.
        if (camera.auth == PeerAuth::DigestSha256 && camera.replies != ApacheReplies::NphScript) {
            error = camera.name + ": Apache's own Digest offers MD5 only; SHA-256 needs the nph- script";
            return false;
        }
        const std::string root = m_sandbox.File("www/" + camera.name);
        for (const char* folder : {"/admin", "/r"})
            fs::create_directories(root + folder, failed);
        if (failed) {
            error = "cannot create " + root + ": " + failed.message();
            return false;
        }
        // Static cameras serve /admin/-set- as this very file, while the script reads r/settings,
        // so both files carry the same body.
        Sandbox::WriteFile(root + "/admin/-set-", camera.settingsBody);
        Sandbox::WriteFile(root + "/r/settings", camera.settingsBody);
        Sandbox::WriteFile(root + "/r/control", camera.controlBody);
        Sandbox::WriteFile(root + "/r/info", camera.infoBody);
        if (camera.replies == ApacheReplies::NphScript) {
            const std::string script = root + "/nph-camera";
            Sandbox::WriteFile(script, NphScript(camera.auth == PeerAuth::DigestSha256));
            // mod_cgid runs the script through its shebang line, so it needs the execute bit.
            if (::chmod(script.c_str(), 0755) != 0) {
                error = "cannot make " + script + " executable";
                return false;
            }
        }
    }
    // Written whatever the cameras' auth, at the paths AuthBlock names.
    Sandbox::WriteFile(m_sandbox.File("basic-users"), kBasicUsers);
    Sandbox::WriteFile(m_sandbox.File("digest-users"), kDigestUsers);
    Sandbox::WriteFile(m_sandbox.File("apache2.conf"), Config());
    // Started by root, Apache serves as "nobody", who must be able to read
    // every file and run the scripts whatever the umask.
    if (::geteuid() == 0) {
        fs::permissions(m_sandbox.Path(), fs::perms(0755), failed);
        for (const auto& item : fs::recursive_directory_iterator(m_sandbox.Path(), failed)) {
            // Directories need execute to be entered and nph-camera to be run; every other file
            // only needs reading.
            const bool runnable = item.is_directory() || item.path().filename() == "nph-camera";
            fs::permissions(item.path(), fs::perms(runnable ? 0755 : 0644), failed);
        }
    }
    return true;
}

std::string ApacheServer::Config() const
{
    const std::string folder = m_sandbox.Path();
    std::ostringstream conf;
    conf << "ServerRoot \"" << folder << "\"\n"
         << "ServerName 127.0.0.1\n"
         << "PidFile \"" << folder << "/run/apache2.pid\"\n"
         << "DefaultRuntimeDir \"" << folder << "/run\"\n"
         << "ErrorLog \"" << folder << "/error.log\"\n"
         << "LogLevel warn\n";
    // Apache refuses to serve as root.
    if (::geteuid() == 0)
        conf << "User nobody\nGroup nogroup\n";
    // Each module is loaded by path from kModules: mpm_event supplies the MPM, rewrite serves
    // static cameras, alias provides ScriptAlias, and cgid runs the script.
    for (const char* module : {"mpm_event", "authz_core", "authz_user", "authn_core", "authn_file", "auth_basic",
                               "auth_digest", "alias", "rewrite", "cgid"})
        conf << "LoadModule " << module << "_module " << kModules << "/mod_" << module << ".so\n";
    // The log line is %p, the port that took the request, then %r, the request line, then after
    // the bar the Authorization header, or "-" without one. Tests split each line on the first
    // space and on the bar.
    conf << "ScriptSock \"" << folder << "/run/cgisock\"\n"
         << "LogFormat \"%p %r|%{Authorization}i\" peer\n"
         << "CustomLog \"" << folder << "/access.log\" peer\n";
    for (std::size_t i = 0; i < m_cameras.size(); ++i) {
        const ApacheCamera& camera = m_cameras[i];
        const std::string root = folder + "/www/" + camera.name;
        conf << "Listen 127.0.0.1:" << m_ports[i] << "\n"
             << "<VirtualHost 127.0.0.1:" << m_ports[i] << ">\n"
             << "  DocumentRoot \"" << root << "\"\n";
        // Example: GET /cgi-bin/cardctrl?m=1 meets the first condition and is served from
        // root/r/control, and ?i=1 from root/r/info. /admin/-set-?el=* is not rewritten and comes
        // straight from DocumentRoot.
        if (camera.replies == ApacheReplies::StaticFiles) {
            // The query picks the reply, which static files alone cannot do.
            conf << "  RewriteEngine On\n"
                 << "  RewriteCond %{QUERY_STRING} ^m=[01]$\n"
                 << "  RewriteRule ^/cgi-bin/cardctrl$ \"" << root << "/r/control\" [L]\n"
                 << "  RewriteCond %{QUERY_STRING} ^i=1$\n"
                 << "  RewriteRule ^/cgi-bin/cardctrl$ \"" << root << "/r/info\" [L]\n";
        } else {
            // Both camera paths run the same script, which tells them apart by SCRIPT_NAME.
            conf << "  ScriptAlias /admin/-set- \"" << root << "/nph-camera\"\n"
                 << "  ScriptAlias /cgi-bin/cardctrl \"" << root << "/nph-camera\"\n";
        }
        // The reply files have no extension; ForceType makes each of them text/plain.
        conf << "  <Directory \"" << root << "\">\n"
             << "    ForceType text/plain\n"
             << AuthBlock(camera.auth, folder) << "  </Directory>\n"
             << "</VirtualHost>\n";
    }
    return conf.str();
}

bool ApacheServer::Start(std::string& error)
{
    const std::string program = FindProgram();
    if (program.empty()) {
        error = "apache2 is not installed";
        return false;
    }
    m_ports = FreeLoopbackPorts(m_cameras.size());
    // An empty camera list is refused here with the same message as a port shortage.
    if (m_cameras.empty() || m_ports.size() != m_cameras.size()) {
        error = "no free ports on 127.0.0.1";
        return false;
    }
    // Comes after the ports are chosen, because Config writes them into Listen and VirtualHost.
    if (!WriteFiles(error))
        return false;
    // -DFOREGROUND keeps apache2 itself as the child whose pid is stored. StartServer waits up to
    // 15 s for every port, with error.log for the reason if it fails.
    return StartServer({program, "-f", m_sandbox.File("apache2.conf"), "-DFOREGROUND"}, m_ports,
                       m_sandbox.File("error.log"), std::chrono::seconds(15), m_pid, error);
}

void ApacheServer::Stop()
{
    StopServer(m_pid);
}

}  // namespace fenrow::test
