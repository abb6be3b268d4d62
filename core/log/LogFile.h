#pragma once

#include "core/log/PendingLog.h"

#include <string>
#include <string_view>

inline constexpr char kLogFileName[] = "Fenrowtool.log";

// Appends bytes at the end of the file, creating it when missing and never
// truncating it. False when the open, the write or the close fails.
[[nodiscard]] bool AppendToLogFile(const std::string& path, std::string_view bytes);

// The file step of both writes: appends the pending text to the file and,
// on success, removes what was written from the pending text. On failure
// the pending text stays whole for the next try. Two writes never overlap.
[[nodiscard]] bool WritePendingLog(PendingLog& pending, const std::string& path);

// "<folder>/Fenrowtool.log" for the start-up folder.
std::string DefaultLogPath(const std::string& startFolder);
