#pragma once

// How the standalone simulator learns that it should stop: SIGINT or SIGTERM
// on POSIX (StopRequest-posix.cpp), Ctrl+C, Ctrl+Break or closing the
// console on Windows (StopRequest-win32.cpp).

namespace camsim {

// The main thread calls this before any other thread starts, so that the
// stop request reaches WaitForStopRequest() and no serving thread.
void PrepareForStopRequest();

// The main thread: blocks until a stop was requested.
void WaitForStopRequest();

}  // namespace camsim
