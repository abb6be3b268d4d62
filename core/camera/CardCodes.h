#pragma once

// The memory-card vocabulary a camera object shares with the run and the
// log's builders. Depends on nothing, so that the log can read a camera's
// outcome without knowing the camera layer.

// Operations of a run and of a camera object.
namespace Operation {
inline constexpr int kUnmount = 0;
inline constexpr int kMount = 1;
inline constexpr int kAcquireInformation = 2;
}  // namespace Operation

// GetResult after the information request. Any value other than these two
// reads as "no card inserted".
namespace CardState {
inline constexpr int kNoCard = 0;
inline constexpr int kNotMounted = 1;
inline constexpr int kMounted = 2;
}  // namespace CardState

// GetResult after a mount or unmount. Any value other than these three reads
// as a refused request.
namespace CardResult {
inline constexpr int kDone = 0;
inline constexpr int kCardInUse = 102;
inline constexpr int kNoCard = 103;
}  // namespace CardResult
