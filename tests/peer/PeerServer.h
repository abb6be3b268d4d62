#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fenrow::test {

// What a camera behind the server asks for.
enum class PeerAuth {
    None,
    Basic,
    DigestMd5,
    DigestSha256,
};

// What the web servers of the peer tests share: finding the program,
// choosing ports on loopback, and starting and stopping the server as a
// child process in the foreground. Used from one test thread.

// The program in PATH, /usr/sbin or /sbin (Debian puts servers in
// /usr/sbin, which a user's PATH may lack); empty when none is there.
std::string FindServerProgram(const std::string& name);

// Free ports on 127.0.0.1, all held at once so that no two are the same,
// then released for the server to bind. Fewer than count when the system
// has no more.
std::vector<uint16_t> FreeLoopbackPorts(std::size_t count);

// Starts args[0] with args and standard input from /dev/null, then waits
// up to timeout until every port accepts a connection. False with the
// reason (errorLog's text included) when it ends or does not listen in time;
// pid is then -1.
[[nodiscard]] bool StartServer(const std::vector<std::string>& args, const std::vector<uint16_t>& ports,
                               const std::string& errorLog, std::chrono::seconds timeout, pid_t& pid,
                               std::string& error);

// SIGTERM, then waits for it; nothing when pid is -1.
void StopServer(pid_t& pid);

// The lines of the access log at logPath that start with "PORT ". A server
// may write its log a while after the request: this waits up to 5 s for at
// least `expected` lines.
std::vector<std::string> AccessLogLinesOf(const std::string& logPath, uint16_t port, std::size_t expected);

// The port of the camera named name, cameras and ports in the same order;
// 0 for a name not there.
template <typename Camera>
uint16_t PortOfCamera(const std::vector<Camera>& cameras, const std::vector<uint16_t>& ports, const std::string& name)
{
    for (std::size_t i = 0; i < cameras.size() && i < ports.size(); ++i) {
        if (cameras[i].name == name)
            return ports[i];
    }
    return 0;
}

}  // namespace fenrow::test
