#pragma once

// Socket helpers of the simulator, one interface over POSIX sockets
// (Socket-posix.cpp) and Winsock (Socket-win32.cpp). Every wait also watches
// the stop signal (wakeFd), so that Stop() ends any connection promptly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace camsim::detail {

#ifdef _WIN32
using SocketHandle = uintptr_t;  // the system's SOCKET
#else
using SocketHandle = int;
#endif
// INVALID_SOCKET on Windows, -1 elsewhere.
inline constexpr SocketHandle kNoSocket = static_cast<SocketHandle>(-1);

// 127.0.0.0/8 in dotted form, or ::1 in any IPv6 spelling.
bool IsLoopbackAddress(const std::string& address);

// A listening, non-blocking socket on address:port (port 0: a free one);
// the port actually bound goes to boundPort. kNoSocket with error on failure.
[[nodiscard]] SocketHandle ListenOn(const std::string& address, uint16_t port, uint16_t& boundPort, std::string& error);

// A socket bound to address:port (port 0: a free one) that never listens:
// connects to it are refused, and while it is held no other socket can
// take the port, not even another simulator's camera. The port actually
// bound goes to boundPort. kNoSocket with error on failure.
[[nodiscard]] SocketHandle HoldRefusingPort(const std::string& address, uint16_t port, uint16_t& boundPort,
                                            std::string& error);

// One pending connection of a listening socket, made non-blocking;
// kNoSocket when there is none (any more).
SocketHandle AcceptConnection(SocketHandle listenFd);

enum class ReceiveResult { Data, Again, Ended };

// One receive on a non-blocking socket: Data with the count in received,
// Again when nothing is there yet or a signal came, Ended on an orderly end
// or an error.
ReceiveResult Receive(SocketHandle fd, char* buffer, size_t capacity, size_t& received);

void CloseSocket(SocketHandle fd);

// The stop signal: raised once, it stays raised, and every wait that watches
// WaitHandle() returns. A pipe on POSIX; on Windows, where only sockets can
// be polled, a connected loopback socket pair.
class WakeSignal
{
public:
    WakeSignal() = default;
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    [[nodiscard]] bool Open(std::string& error);
    // Any thread, once Open() succeeded.
    void Raise();
    void Close();
    SocketHandle WaitHandle() const { return m_read; }

private:
    SocketHandle m_read = kNoSocket;
    SocketHandle m_write = kNoSocket;
};

enum class WaitResult { Ready, Stop, Timeout, Error };

// Waits until fd is readable (or writable), Stop was requested, or timeoutMs
// passed (-1: no limit).
[[nodiscard]] WaitResult WaitReadable(SocketHandle fd, SocketHandle wakeFd, int timeoutMs);
[[nodiscard]] WaitResult WaitWritable(SocketHandle fd, SocketHandle wakeFd, int timeoutMs);
// Waits until one of fds is readable, Stop was requested or timeoutMs passed;
// on Ready, ready[i] tells which. A signal that cuts the wait short counts
// as a time-out.
[[nodiscard]] WaitResult WaitAnyReadable(const std::vector<SocketHandle>& fds, SocketHandle wakeFd, int timeoutMs,
                                         std::vector<bool>& ready);
// Sleeps timeoutMs unless Stop comes first; true when it did.
[[nodiscard]] bool SleepUnlessStopped(SocketHandle wakeFd, int timeoutMs);

// Writes everything; false when the peer went away, Stop came or the peer
// did not read for a long time.
[[nodiscard]] bool SendAll(SocketHandle fd, SocketHandle wakeFd, const char* data, size_t size);

// Closes with SO_LINGER 0 so the peer sees a reset, not an orderly end.
void CloseWithReset(SocketHandle fd);
// Sends FIN and lets the peer finish reading before the socket is closed, so
// unread request bytes cannot turn the close into a reset.
void CloseGracefully(SocketHandle fd, SocketHandle wakeFd);

}  // namespace camsim::detail
