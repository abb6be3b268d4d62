#include "tests/support/PrivateNetwork.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace {

std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool WriteFile(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// Without root, a user namespace of its own gives the process the right to
// make a network namespace; it is root in there, so that the packet rules
// can be set by the nft it starts.
std::string EnterNamespaces()
{
    if (geteuid() == 0)
        return unshare(CLONE_NEWNET) == 0 ? std::string() : SystemError("unshare(CLONE_NEWNET)");
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return SystemError("unshare(CLONE_NEWUSER | CLONE_NEWNET)");
    if (!WriteFile("/proc/self/setgroups", "deny") ||
        !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return SystemError("mapping the user into its namespace");
    return {};
}

std::string BringLoopbackUp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SystemError("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string error;
    if (ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        error = SystemError("SIOCGIFFLAGS lo");
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (ioctl(fd, SIOCSIFFLAGS, &request) != 0)
            error = SystemError("SIOCSIFFLAGS lo");
    }
    close(fd);
    return error;
}

// Binds a file holding text over path, in this process's mount namespace.
std::string MountTextOver(const char* path, const std::string& text)
{
    char name[] = "/tmp/fenrow-network-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return SystemError("mkstemp");
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    std::string error;
    if (!written)
        error = SystemError("writing the file to mount");
    else if (chmod(name, 0644) != 0 || mount(name, path, nullptr, MS_BIND, nullptr) != 0)
        error = SystemError((std::string("mount over ") + path).c_str());
    // The mount keeps the file's contents; its name is not needed any more.
    unlink(name);
    return error;
}

}  // namespace

std::string SilenceNameServers(int lookupSeconds)
{
    if (unshare(CLONE_NEWNS) != 0)
        return SystemError("unshare(CLONE_NEWNS)");
    // Nothing mounted here may show up in the machine's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return SystemError("making the mounts private");

    // Bound and never read: every query waits in its queue, no answer and no
    // "port unreachable" ever comes back.
    const int server = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (server < 0)
        return SystemError("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return SystemError("bind 127.0.0.1:53");
    // The socket stays open for the life of the process.

    // One attempt: the resolver asks for both address families at once, so
    // a look-up fails after lookupSeconds.
    const std::string resolvConf =
        "nameserver 127.0.0.1\noptions timeout:" + std::to_string(lookupSeconds) + " attempts:1\n";
    for (const auto& [path, text] : {std::pair<const char*, std::string>{"/etc/resolv.conf", resolvConf},
                                     {"/etc/hosts", "127.0.0.1 localhost\n::1 localhost\n"},
                                     {"/etc/nsswitch.conf", "hosts: files dns\n"}}) {
        if (std::string error = MountTextOver(path, text); !error.empty())
            return error;
    }
    return {};
}

std::string EnterPrivateNetwork()
{
    std::string error = EnterNamespaces();
    if (error.empty())
        error = BringLoopbackUp();
    return error;
}

std::string DelaySecondConnectTo(uint16_t port)
{
    // numgen counts the SYNs that reach the rule: 0 passes, 1 is dropped,
    // 2 (the same connect, sent again) passes.
    const std::string rules =
        "add table ip slowconnect; "
        "add chain ip slowconnect out { type filter hook output priority 0; }; "
        "add rule ip slowconnect out tcp dport " +
        std::to_string(port) + " tcp flags & (syn | ack) == syn numgen inc mod 3 == 1 drop";
    char program[] = "nft";
    std::string argument = rules;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (const int failed = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ); failed != 0)
        return std::string("cannot start nft (Debian package nftables): ") + std::strerror(failed);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return SystemError("waitpid nft");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "nft refused the rule: " + rules;
    return {};
}
