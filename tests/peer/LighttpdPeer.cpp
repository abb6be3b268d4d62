#include "tests/peer/LighttpdPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace fenrow::test {

namespace {

constexpr char kRealm[] = "OCL-D110";

// Free ports on 127.0.0.1, all held at once so that no two are the same,
// then released for lighttpd to bind.
std::vector<uint16_t> FreePorts(std::size_t count)
{
    std::vector<int> sockets;
    std::vector<uint16_t> ports;
    for (std::size_t i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd >= 0)
                ::close(fd);
            break;
        }
        sockets.push_back(fd);
        ports.push_back(ntohs(address.sin_port));
    }
    for (int fd : sockets)
        ::close(fd);
    return ports;
}

bool Accepts(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

std::string AuthRequirement(PeerAuth auth)
{
    const std::string realm = std::string("\"realm\" => \"") + kRealm + "\", \"require\" => \"valid-user\"";
    switch (auth) {
    case PeerAuth::None:
        return {};
    case PeerAuth::Basic:
        return "(\"method\" => \"basic\", " + realm + ")";
    case PeerAuth::DigestMd5:
        return "(\"method\" => \"digest\", " + realm + ", \"algorithm\" => \"MD5\")";
    case PeerAuth::DigestSha256:
        return "(\"method\" => \"digest\", " + realm + ", \"algorithm\" => \"SHA-256\")";
    }
    return {};
}

}  // namespace

std::string LighttpdServer::FindProgram()
{
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream entries(path);
        for (std::string folder; std::getline(entries, folder, ':');)
            folders.push_back(folder);
    }
    // Debian puts it in /usr/sbin, which a user's PATH may lack.
    folders.push_back("/usr/sbin");
    folders.push_back("/sbin");
    for (const std::string& folder : folders) {
        const std::string candidate = folder + "/lighttpd";
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

LighttpdServer::LighttpdServer(std::vector<PeerCamera> cameras) : m_cameras(std::move(cameras)) {}

LighttpdServer::~LighttpdServer()
{
    Stop();
}

uint16_t LighttpdServer::PortOf(const std::string& name) const
{
    for (std::size_t i = 0; i < m_cameras.size() && i < m_ports.size(); ++i) {
        if (m_cameras[i].name == name)
            return m_ports[i];
    }
    return 0;
}

std::vector<std::string> LighttpdServer::AccessLogOf(const std::string& name, std::size_t expected) const
{
    const std::string prefix = std::to_string(PortOf(name)) + " ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::vector<std::string> lines;
        std::stringstream log(Sandbox::ReadFile(m_sandbox.File("access.log")));
        for (std::string line; std::getline(log, line);) {
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        }
        if (lines.size() >= expected || std::chrono::steady_clock::now() > deadline)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool LighttpdServer::WriteFiles(std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    for (const PeerCamera& camera : m_cameras) {
        const std::string root = m_sandbox.File("www/" + camera.name);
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
    Sandbox::WriteFile(m_sandbox.File("users"), "root:pass\n");
    Sandbox::WriteFile(m_sandbox.File("lighttpd.conf"), Config());
    return true;
}

std::string LighttpdServer::Config() const
{
    std::ostringstream conf;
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
        if (camera.chunkedSettings)
            rewrites += ", \"^/admin/-set-\\?\" => \"/cgi/settings.sh\"";
        conf << "$SERVER[\"socket\"] == \"127.0.0.1:" << m_ports[i] << "\" {\n"
             << "  server.document-root = \"" << m_sandbox.File("www/" + camera.name) << "\"\n"
             << "  url.rewrite-once = (" << rewrites << ")\n";
        if (camera.auth != PeerAuth::None)
            conf << "  auth.require = (\"/\" => " << AuthRequirement(camera.auth) << ")\n";
        if (camera.redirectSettings)
            conf << "  url.redirect = (\"^/admin/-set-(\\?.*)?$\" => \"/moved/-set-$1\")\n";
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
    m_ports = FreePorts(m_cameras.size());
    if (m_cameras.empty() || m_ports.size() != m_cameras.size()) {
        error = "no free ports on 127.0.0.1";
        return false;
    }
    if (!WriteFiles(error))
        return false;

    const std::string conf = m_sandbox.File("lighttpd.conf");
    std::vector<std::string> args = {program, "-D", "-f", conf};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
        error = "cannot start " + program;
        return false;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            error = "lighttpd ended at once: " + Sandbox::ReadFile(m_sandbox.File("error.log"));
            return false;
        }
        bool all = true;
        for (uint16_t port : m_ports)
            all = all && Accepts(port);
        if (all)
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            Stop();
            error = "lighttpd does not listen: " + Sandbox::ReadFile(m_sandbox.File("error.log"));
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void LighttpdServer::Stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

}  // namespace fenrow::test
