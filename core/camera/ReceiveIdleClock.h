#pragma once

#include <chrono>
#include <optional>

// The receive time-out of one transfer: it expires when nothing went out or
// came in for a whole time-out while a reply is awaited, however long the
// reply as a whole takes. Opening a connection is bounded by the connect
// time-out alone, so the clock stands still from the moment curl makes a
// socket until the request goes out on it (the answer to a challenge goes
// out on a new connection).
//
// Fed by curl's callbacks and asked by the loop that drives the transfer,
// on the loop's thread.
class ReceiveIdleClock
{
public:
    using Clock = std::chrono::steady_clock;

    explicit ReceiveIdleClock(std::chrono::milliseconds limit = std::chrono::milliseconds(20000));

    // curl made a socket for a new connection.
    void OnConnecting();
    // The request went out, or bytes of it or of the reply moved.
    void OnActivity(Clock::time_point now = Clock::now());
    [[nodiscard]] bool Expired(Clock::time_point now = Clock::now()) const;
    // When it expires unless something moves before; none while it stands
    // still.
    [[nodiscard]] std::optional<Clock::time_point> Deadline() const;

private:
    std::chrono::milliseconds m_limit;
    bool m_running = false;
    Clock::time_point m_lastActivity;
};
