#pragma once

namespace fenrow::test {

// True when a Windows build runs under Wine. Wine's sockets hand a reset
// from the peer to the receiving program as an orderly end of the stream,
// so a test whose outcome rests on the client seeing the reset cannot hold
// there.
bool RunsUnderWine();

// The reasons tests give when they skip for what Wine does not do.
inline constexpr const char* kWineHidesResets = "Wine reports a connection reset to the client as an orderly close";
inline constexpr const char* kWineSendsNoCtrlBreak = "Wine's console cannot send Ctrl+Break";

}  // namespace fenrow::test
