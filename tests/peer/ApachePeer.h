#pragma once

#include "tests/peer/PeerServer.h"
#include "tests/support/Sandbox.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fenrow::test {

// How Apache makes a camera's replies. Both send a Content-Length every
// time; a CGI that prints its own Content-Length does not (Apache 2.4
// answers with a chunked reply about every other time).
enum class ApacheReplies {
    // Static files, picked by mod_rewrite from the path and the query.
    StaticFiles,
    // One nph- CGI script that writes each reply whole (status line,
    // Content-Length, Connection: close), which Apache passes on untouched.
    NphScript,
};

// One camera that Apache stands in for, on a port of its own.
struct ApacheCamera
{
    std::string name;
    // Basic and Digest MD5 are Apache's own (mod_auth_basic,
    // mod_auth_digest). mod_auth_digest offers MD5 alone, so Digest SHA-256
    // needs NphScript: the script asks for it and checks it itself.
    PeerAuth auth = PeerAuth::DigestMd5;
    ApacheReplies replies = ApacheReplies::StaticFiles;
    std::string settingsBody;
    std::string controlBody;  // answer to m=0 and m=1
    std::string infoBody;     // answer to i=1
};

// Debian's Apache 2.4 (apache2, the event MPM and mod_cgid as Debian sets
// it up), started in the foreground on loopback with its own configuration
// in a temporary folder, one port per camera, and stopped again. The only
// account is "root" with the password "pass"; the realm is "OCL-D110".
//
// Used from one test thread; the server runs as a child process.
class ApacheServer
{
public:
    // The apache2 program, or empty when it or its modules are not
    // installed.
    static std::string FindProgram();

    explicit ApacheServer(std::vector<ApacheCamera> cameras);
    ~ApacheServer();
    ApacheServer(const ApacheServer&) = delete;
    ApacheServer& operator=(const ApacheServer&) = delete;

    // Writes the configuration and the files, starts Apache and waits until
    // every port accepts; false with the reason (Apache's error log
    // included) otherwise.
    [[nodiscard]] bool Start(std::string& error);
    void Stop();

    uint16_t PortOf(const std::string& name) const;
    // The camera's lines of the access log: "PORT REQUEST-LINE|
    // AUTHORIZATION", "-" for a request without Authorization. Waits up to
    // 5 s for at least `expected` lines.
    std::vector<std::string> AccessLogOf(const std::string& name, std::size_t expected) const;

private:
    [[nodiscard]] bool WriteFiles(std::string& error);
    std::string Config() const;

    std::vector<ApacheCamera> m_cameras;
    std::vector<uint16_t> m_ports;
    Sandbox m_sandbox;
    pid_t m_pid = -1;
};

}  // namespace fenrow::test
