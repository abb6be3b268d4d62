#pragma once

#include <cstdint>

namespace fenrow::test {

// A port on 127.0.0.1 that nothing listens on: bound once so that the system
// chooses a free one, then closed again. 0 when no socket could be made.
uint16_t ClosedLoopbackPort();

}  // namespace fenrow::test
