#pragma once

#include "tests/peer/PeerServer.h"
#include "tests/support/Sandbox.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fenrow::test {

// One camera that lighttpd stands in for, on a port of its own: the camera
// paths served as static files with a Content-Length, behind mod_auth.
struct PeerCamera
{
    std::string name;
    PeerAuth auth = PeerAuth::DigestMd5;
    // Adds "WWW-Authenticate: Negotiate" to every reply, the challenge
    // included, as a server offering single sign-on does.
    bool offerNegotiate = false;
    // The settings reply comes from a CGI that streams its output, so that
    // lighttpd sends it chunked, without a Content-Length.
    bool chunkedSettings = false;
    // The settings query is answered, once authenticated, with a redirect
    // (301) to "/moved/-set-" on the same server, which serves the same
    // reply.
    bool redirectSettings = false;
    std::string settingsBody;
    std::string controlBody;  // answer to m=0 and m=1
    std::string infoBody;     // answer to i=1
};

// Debian's lighttpd, started on loopback with its own configuration in a
// temporary folder, one port per camera, and stopped again. The only account
// is "root" with the password "pass"; the realm is "OCL-D110".
//
// Used from one test thread; the server runs as a child process.
class LighttpdServer
{
public:
    // The lighttpd program, or empty when it is not installed.
    static std::string FindProgram();

    explicit LighttpdServer(std::vector<PeerCamera> cameras);
    ~LighttpdServer();
    LighttpdServer(const LighttpdServer&) = delete;
    LighttpdServer& operator=(const LighttpdServer&) = delete;

    // Writes the configuration and the files, starts lighttpd and waits until
    // every port accepts; false with the reason (lighttpd's error log
    // included) otherwise.
    [[nodiscard]] bool Start(std::string& error);
    void Stop();

    uint16_t PortOf(const std::string& name) const;
    // The camera's lines of the access log: "PORT REQUEST-LINE|STATUS|
    // AUTHORIZATION", "-" for a request without Authorization. lighttpd
    // writes the log about once a second: this waits up to 5 s for at least
    // `expected` lines.
    std::vector<std::string> AccessLogOf(const std::string& name, std::size_t expected) const;

private:
    [[nodiscard]] bool WriteFiles(std::string& error);
    std::string Config() const;

    std::vector<PeerCamera> m_cameras;
    std::vector<uint16_t> m_ports;
    Sandbox m_sandbox;
    pid_t m_pid = -1;
};

}  // namespace fenrow::test
