#include "tests/peer/LighttpdPeer.h"

#include "tests/peer/PeerServer.h"

#include <chrono>
#include <filesystem>
#include <sstream>

namespace fenrow::test {

namespace {

constexpr char kRealm[] = "OCL-D110";

// Builds the value for auth.require. None yields an empty string, and Config then writes no
// auth.require line at all.
std::string AuthRequirement(PeerAuth auth)
{
    const std::string realm = std::string("\"realm\" => \"") + kRealm + "\", \"require\" => \"valid-user\"";
    switch (auth) {
    case PeerAuth::None:
        return {};
    case PeerAuth::Basic:
        return "(\"method\" => \"basic\", " + realm + ")";
    case PeerAuth::DigestMd5:
        // The Digest algorithm is named for each camera, so MD5 and SHA-256 cameras each challenge
        // with the algorithm the case expects.
        return "(\"method\" => \"digest\", " + realm + ", \"algorithm\" => \"MD5\")";
    case PeerAuth::DigestSha256:
        return "(\"method\" => \"digest\", " + realm + ", \"algorithm\" => \"SHA-256\")";
    }
    return {};
}

}  // namespace

std::string LighttpdServer::FindProgram()
{
    // Unlike ApacheServer, no module is checked here.
    return FindServerProgram("lighttpd");
}

LighttpdServer::LighttpdServer(std::vector<PeerCamera> cameras) : m_cameras(std::move(cameras)) {}

LighttpdServer::~LighttpdServer()
{
    Stop();
}

uint16_t LighttpdServer::PortOf(const std::string& name) const
{
    return PortOfCamera(m_cameras, m_ports, name);
}

std::vector<std::string> LighttpdServer::AccessLogOf(const std::string& name, std::size_t expected) const
{
    return AccessLogLinesOf(m_sandbox.File("access.log"), PortOf(name), expected);
}

bool LighttpdServer::WriteFiles(std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    for (const PeerCamera& camera : m_cameras) {
        const std::string root = m_sandbox.File("www/" + camera.name);
        // /moved holds the redirect's target and /cgi the chunking script.
        for (const char* folder : {"/admin", "/moved", "/r", "/cgi"})
            fs::create_directories(root + folder, failed);
        if (failed) {
            error = "cannot create " + root + ": " + failed.message();
            return false;
        }
        Sandbox::WriteFile(root + "/admin/-set-", camera.settingsBody);
        Sandbox::WriteFile(root + "/moved/-set-", camera.settingsBody);
        Sandbox::WriteFile(root + "/r/control", camera.controlBody);
        Sandbox::WriteFile(root + "/r/info", camera.infoBody);
        // The head first, the body a moment later: lighttpd has to send the
        // head before it knows the length, and so sends the body chunked.
        Sandbox::WriteFile(root + "/cgi/settings.sh",
                           "printf 'Content-Type: text/plain\\r\\n\\r\\n'\nsleep 0.2\n"
                           "cat \"$(dirname \"$0\")/../admin/-set-\"\n");
    }
    // The plain backend keeps the password itself, so it can check Basic and Digest of either
    // algorithm.
    Sandbox::WriteFile(m_sandbox.File("users"), "root:pass\n");
    Sandbox::WriteFile(m_sandbox.File("lighttpd.conf"), Config());
    return true;
}

std::string LighttpdServer::Config() const
{
    std::ostringstream conf;
    // server.port takes the first camera's port, and the per-socket blocks below add the rest.
    // Start has already refused an empty camera list.
    conf << "server.document-root = \"" << m_sandbox.File("www") << "\"\n"
         << "server.bind = \"127.0.0.1\"\n"
         << "server.port = " << m_ports.front() << "\n"
         << "server.errorlog = \"" << m_sandbox.File("error.log") << "\"\n"
         << "server.modules = (\"mod_rewrite\", \"mod_setenv\", \"mod_auth\", \"mod_authn_file\", \"mod_cgi\", "
            "\"mod_redirect\", \"mod_accesslog\")\n"
         // Hands a CGI's output on as it comes, so that its reply is chunked.
         << "server.stream-response-body = 2\n"
         << "accesslog.filename = \"|exec /bin/cat > " << m_sandbox.File("access.log") << "\"\n"
         << "accesslog.format = \"%p %r|%s|%{Authorization}i\"\n"
         << "auth.backend = \"plain\"\n"
         << "auth.backend.plain.userfile = \"" << m_sandbox.File("users") << "\"\n"
         << "cgi.assign = (\".sh\" => \"/bin/sh\")\n";
    for (std::size_t i = 0; i < m_cameras.size(); ++i) {
        const PeerCamera& camera = m_cameras[i];
        // The query picks the reply, which static files alone cannot do.
        std::string rewrites =
            "\"^/cgi-bin/cardctrl\\?m=[01]$\" => \"/r/control\", "
            "\"^/cgi-bin/cardctrl\\?i=1$\" => \"/r/info\"";
        // Any settings request with a query then goes to the slow CGI instead of the static file.
        if (camera.chunkedSettings)
            rewrites += ", \"^/admin/-set-\\?\" => \"/cgi/settings.sh\"";
        conf << "$SERVER[\"socket\"] == \"127.0.0.1:" << m_ports[i] << "\" {\n"
             << "  server.document-root = \"" << m_sandbox.File("www/" + camera.name) << "\"\n"
             << "  url.rewrite-once = (" << rewrites << ")\n";
        if (camera.auth != PeerAuth::None)
            conf << "  auth.require = (\"/\" => " << AuthRequirement(camera.auth) << ")\n";
        // Example: /admin/-set-?el=* is answered with a redirect to /moved/-set-?el=*, the query
        // carried by $1.
        if (camera.redirectSettings)
            conf << "  url.redirect = (\"^/admin/-set-(\\?.*)?$\" => \"/moved/-set-$1\")\n";
        // Adds WWW-Authenticate: Negotiate to every response of this camera, beside any Basic or
        // Digest challenge.
        if (camera.offerNegotiate)
            conf << "  setenv.add-response-header = (\"WWW-Authenticate\" => \"Negotiate\")\n";
        conf << "}\n";
    }
    return conf.str();
}

bool LighttpdServer::Start(std::string& error)
{
    const std::string program = FindProgram();
    if (program.empty()) {
        error = "lighttpd is not installed";
        return false;
    }
    m_ports = FreeLoopbackPorts(m_cameras.size());
    if (m_cameras.empty() || m_ports.size() != m_cameras.size()) {
        error = "no free ports on 127.0.0.1";
        return false;
    }
    if (!WriteFiles(error))
        return false;
    // -D keeps lighttpd in the foreground as the child whose pid is kept, which Stop ends.
    return StartServer({program, "-D", "-f", m_sandbox.File("lighttpd.conf")}, m_ports, m_sandbox.File("error.log"),
                       std::chrono::seconds(15), m_pid, error);
}

void LighttpdServer::Stop()
{
    StopServer(m_pid);
}

}  // namespace fenrow::test
