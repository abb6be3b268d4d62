#pragma once

#include <cstdint>

namespace fenrow::test {

// A port on 127.0.0.1 that refuses connections: bound, never listening, for
// as long as this object lives. Tests run side by side, so a port that was
// merely closed again could meanwhile be taken by another test's camera.
class RefusingLoopbackPort
{
public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

    // 0 when no socket could be bound.
    uint16_t Port() const { return m_port; }

private:
    uintptr_t m_socket;
    uint16_t m_port = 0;
};

// A port on 127.0.0.1 that takes no connection and refuses none, as a host
// behind a firewall that drops packets: it listens with its queue of
// connections filled and never accepts, so the system drops every further
// connection request and a client waits until its own time-out. Linux drops
// them; Windows refuses them instead, so tests that need the wait are
// POSIX-only.
class DroppingLoopbackPort
{
public:
    DroppingLoopbackPort();
    ~DroppingLoopbackPort();
    DroppingLoopbackPort(const DroppingLoopbackPort&) = delete;
    DroppingLoopbackPort& operator=(const DroppingLoopbackPort&) = delete;

    // 0 when the port could not be set up, or when this system does not
    // drop the requests (a connect to the full queue ended at once).
    uint16_t Port() const { return m_port; }

private:
    static constexpr int kFillers = 2;
    uintptr_t m_socket;
    uintptr_t m_fillers[kFillers];
    uint16_t m_port = 0;
};

}  // namespace fenrow::test
