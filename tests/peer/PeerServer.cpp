/*
 * Runs a real web server as a child process for the peer tests. FreeLoopbackPorts picks the ports,
 * StartServer spawns the program and polls each port with a loopback connect until all of them
 * accept or the deadline passes, and StopServer ends it with SIGTERM and reaps it. The pid passed
 * by reference is the state that start and stop share: -1 means no child. Every failure path in
 * StartServer leaves it at -1, so a later StopServer does nothing. AccessLogLinesOf rereads the
 * server's log until enough lines for one port have appeared.
 */
#include "tests/peer/PeerServer.h"

#include "tests/support/Sandbox.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

// posix_spawn is handed this, so the server gets the test process's environment.
extern char** environ;

namespace fenrow::test {

namespace {

bool Accepts(uint16_t port)
{
    // SOCK_CLOEXEC keeps this probe socket out of any child spawned while it is open.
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

}  // namespace

// PATH is split at ':' and searched first, so a copy there wins over the /usr/sbin and /sbin ones
// appended after it.
std::string FindServerProgram(const std::string& name)
{
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream entries(path);
        for (std::string folder; std::getline(entries, folder, ':');)
            folders.push_back(folder);
    }
    folders.push_back("/usr/sbin");
    folders.push_back("/sbin");
    for (const std::string& folder : folders) {
        const std::string candidate = folder + "/" + name;
        // An empty PATH entry, from "::" or a leading ':', is skipped instead of being taken as
        // the current folder.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Binding to port 0 lets the kernel choose a port. Every socket stays open until the loop ends, so
// the kernel cannot return the same port twice; then all of them are closed so the server can bind
// them.
std::vector<uint16_t> FreeLoopbackPorts(std::size_t count)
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
            // The first failure ends the loop with the ports found so far, so callers must compare
            // the count.
            break;
        }
        sockets.push_back(fd);
        ports.push_back(ntohs(address.sin_port));
    }
    for (int fd : sockets)
        ::close(fd);
    return ports;
}

bool StartServer(const std::vector<std::string>& args, const std::vector<uint16_t>& ports, const std::string& errorLog,
                 std::chrono::seconds timeout, pid_t& pid, std::string& error)
{
    // posix_spawn wants non-const char pointers: they point into this copy, which outlives the
    // call.
    std::vector<std::string> owned = args;
    std::vector<char*> argv;
    for (std::string& arg : owned)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard input is redirected; standard output and error stay the test's own.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // posix_spawn does not search PATH, so args[0] must be a path, such as the one
    // FindServerProgram returns.
    const int spawned = posix_spawn(&pid, owned.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid = -1;
        error = "cannot start " + args.front();
        return false;
    }

    // Each round first reaps a child that has ended, then probes every port, then sleeps 50 ms. A
    // 5 s timeout thus allows roughly 100 rounds.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // Checked before the ports, so a server that dies is reported at once with its error log.
        // Since it is already reaped here, StopServer is not called.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            error = args.front() + " ended at once: " + Sandbox::ReadFile(errorLog);
            return false;
        }
        bool all = true;
        // The && short-circuits: after one port refuses, the later ones are not probed that round.
        for (uint16_t port : ports)
            all = all && Accepts(port);
        if (all)
            return true;
        // The child still runs here, so it is stopped before failing and does not outlive the
        // test.
        if (std::chrono::steady_clock::now() > deadline) {
            StopServer(pid);
            error = args.front() + " does not listen: " + Sandbox::ReadFile(errorLog);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Blocks in waitpid until the child exits, which also reaps it. Resetting pid makes a second call
// do nothing.
void StopServer(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

std::vector<std::string> AccessLogLinesOf(const std::string& logPath, uint16_t port, std::size_t expected)
{
    // The trailing space keeps port 80 from matching lines of port 8080.
    const std::string prefix = std::to_string(port) + " ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::vector<std::string> lines;
        std::stringstream log(Sandbox::ReadFile(logPath));
        for (std::string line; std::getline(log, line);) {
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        }
        // Returns whatever it found once 5 s have passed, possibly fewer than expected; with
        // expected 0 it returns after the first read.
        if (lines.size() >= expected || std::chrono::steady_clock::now() > deadline)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace fenrow::test
