/*
 * Lets CLI tests run the program as a child: ExecOrExit runs in the forked child, and the parent
 * reads the child's output with ReadUntilClosed and collects its status with WaitForExit, both
 * bounded by a steady-clock deadline.
 */
#include "tests/cli/ChildProcess-posix.h"

#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace clitest {

void ExecOrExit(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Only reached when execv fails; _exit skips atexit handlers and stdio buffers copied from the
    // parent.
    _exit(127);
}

bool ReadUntilClosed(int fd, Clock::time_point deadline, std::string& out)
{
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left)) <= 0)
            continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // End of file and a read error, such as EIO on a terminal master, both count as closed.
        if (got <= 0)
            return true;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

int WaitForExit(pid_t pid, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

}  // namespace clitest
