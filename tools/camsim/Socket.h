#pragma once

// POSIX socket helpers of the simulator. Every wait also watches the stop
// pipe (wakeFd), so that Stop() ends any connection promptly.

#include <cstddef>
#include <cstdint>
#include <string>

namespace camsim::detail {

// 127.0.0.0/8 in dotted form, or ::1 in any IPv6 spelling.
bool IsLoopbackAddress(const std::string& address);

// A listening, non-blocking socket on address:port (port 0: a free one);
// the port actually bound goes to boundPort. -1 with error on failure.
[[nodiscard]] int ListenOn(const std::string& address, uint16_t port, uint16_t& boundPort, std::string& error);

// A port on address that nothing listens on: bound once to have the system
// choose it, then released again.
[[nodiscard]] bool ReserveUnusedPort(const std::string& address, uint16_t& port, std::string& error);

enum class WaitResult { Ready, Stop, Timeout, Error };

// Waits until fd is readable (or writable), Stop was requested, or timeoutMs
// passed (-1: no limit).
[[nodiscard]] WaitResult WaitReadable(int fd, int wakeFd, int timeoutMs);
[[nodiscard]] WaitResult WaitWritable(int fd, int wakeFd, int timeoutMs);
// Sleeps timeoutMs unless Stop comes first; true when it did.
[[nodiscard]] bool SleepUnlessStopped(int wakeFd, int timeoutMs);

// Writes everything; false when the peer went away, Stop came or the peer
// did not read for a long time.
[[nodiscard]] bool SendAll(int fd, int wakeFd, const char* data, size_t size);

// Closes with SO_LINGER 0 so the peer sees a reset, not an orderly end.
void CloseWithReset(int fd);
// Sends FIN and lets the peer finish reading before the socket is closed, so
// unread request bytes cannot turn the close into a reset.
void CloseGracefully(int fd, int wakeFd);

}  // namespace camsim::detail
