#pragma once

#include "core/log/LogCodes.h"
#include "core/platform/Platform.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class StringTable;

// Image indices of the log icon list.
namespace LogIcon {
inline constexpr int kInformation = 0;
inline constexpr int kWarning = 1;
inline constexpr int kError = 2;
inline constexpr int kQuestion = 3;
}  // namespace LogIcon

// One event of a run, as a builder of OperationLog makes it.
struct LogEntry
{
    int32_t icon = LogIcon::kInformation;
    LogCode code{};
    std::string host;
    std::string message;
    int32_t totalCapacity = 0;   // KiB, code 5 only
    int32_t usedCapacity = 0;    // KiB, code 5 only
    int32_t recordingModes = 0;  // code 5 only
};

// The texts of one log-list row: the code column, time, host, message and
// the six detail columns (capacity, then Stream, Upload, Event, Timer,
// Manual).
struct LogRow
{
    int32_t icon = LogIcon::kInformation;
    LogCode code{};
    std::string codeText;  // the number in three digits or more
    std::string timeText;
    std::string host;
    std::string message;
    std::array<std::string, 6> details;
};

LogRow FormatLogRow(const LogEntry& entry, const fenrow::platform::LocalTime& time, const StringTable& strings);

// The log-file line of a row: tab-separated, ending in CR LF.
std::string FormatLogLine(const LogRow& row);

// A log-file line (with or without its CR LF) that ends a run: 002 or 003.
bool IsRunEndLine(std::string_view line);
