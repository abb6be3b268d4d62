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

}  // namespace fenrow::test
