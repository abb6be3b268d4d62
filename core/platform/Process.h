#pragma once

// Process-wide safeguards that both programs apply first thing in main(),
// before any thread or descriptor of their own exists. One header; CMake
// picks Process-posix.cpp or Process-win32.cpp.
namespace fenrow::platform {

// Camera passwords live in the process's memory: no core file may carry
// them. On Linux the process also becomes non-dumpable, which keeps other
// processes of the same user from reading its memory. True when every step
// took effect.
[[nodiscard]] bool DisableCoreDumps();

// A program started with standard input, output or error closed would hand
// those numbers to the next descriptors it opens, and then write its
// table into a pipe or log file. Opens each missing one on the null
// device. True when descriptors 0 to 2 are all open afterwards.
[[nodiscard]] bool OpenMissingStandardDescriptors();

// A write past the file-size limit must fail as a full disk's does (EFBIG),
// not end the process with SIGXFSZ half way through an append. True when
// the signal is ignored (or does not exist).
[[nodiscard]] bool IgnoreFileSizeSignal();

// Raises the soft limit on open descriptors to the hard one: a shell's
// default soft limit is far below what a run with many jobs may use. True
// when the soft limit is the hard one afterwards (or there is none).
[[nodiscard]] bool RaiseOpenFileLimit();

// Where the system sets no limit on open descriptors.
inline constexpr long kNoDescriptorLimit = -1;

// How many more descriptors the process may open now: the soft limit less
// those open; kNoDescriptorLimit without a limit.
[[nodiscard]] long FreeDescriptorCount();

}  // namespace fenrow::platform
