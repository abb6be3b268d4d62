#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace clitest {

using Clock = std::chrono::steady_clock;

// In a forked child: runs args[0] with args, or ends the child with 127.
[[noreturn]] void ExecOrExit(const std::vector<std::string>& args);

// Reads fd into out until the other side is closed everywhere (end of file
// on a pipe, EIO on a terminal's master). False when deadline passed first.
[[nodiscard]] bool ReadUntilClosed(int fd, Clock::time_point deadline, std::string& out);

// Waits for pid to end: its exit status, or 128 + the signal that ended it;
// -1 when deadline passed first (the child is left running).
[[nodiscard]] int WaitForExit(pid_t pid, Clock::time_point deadline);

}  // namespace clitest
