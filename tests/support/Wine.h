#pragma once

namespace fenrow::test {

// True when a Windows build runs under Wine. Wine's sockets hand a reset
// from the peer to the receiving program as an orderly end of the stream,
// so a test whose outcome rests on the client seeing the reset cannot hold
// there.
bool RunsUnderWine();

// The reason tests give when they skip for that.
inline constexpr const char* kWineHidesResets = "Wine reports a connection reset to the client as an orderly close";

}  // namespace fenrow::test
