#pragma once

#include "cli/RunReport.h"

#include <string>
#include <string_view>
#include <vector>

// The states of a monitoring plugin, numbered as its exit statuses.
enum class CheckState {
    Ok = 0,
    Warning = 1,
    Critical = 2,
    Unknown = 3,
};

// What the check holds a fleet to. Percentages are kept in hundredths of a
// percent so that "at or above" compares whole numbers, never rounded ones.
struct CheckLimits
{
    int warningHundredths = 8000;
    int criticalHundredths = 9500;
    bool requireSave[5] = {};  // by recording mode, in kRecordingModeNames' order
};

// The plugin's answer: the status line (summary and performance data), one
// line per camera that is not OK, and the state that is also the exit
// status.
struct CheckResult
{
    CheckState state = CheckState::Unknown;
    std::string statusLine;
    std::vector<std::string> details;
};

// Judges every camera of an information run:
// - CRITICAL: unreachable, account refused, not supported, card request
//   failed; card not inserted or not mounted; used at or above the critical
//   percentage; a required mode that cannot save;
// - WARNING: used at or above the warning percentage;
// - UNKNOWN: not reached because the run was stopped.
// The run's state is the worst camera's, CRITICAL before WARNING before
// UNKNOWN before OK. A stopped run, and toolFailure when not empty (the
// tool's own failure: the log file not written), make it at least UNKNOWN
// and are said in the summary.
[[nodiscard]] CheckResult EvaluateCheck(const RunReport& report, const CheckLimits& limits,
                                        const std::string& toolFailure = {});

// The answer when the check could not look at the cameras at all.
[[nodiscard]] CheckResult UnknownResult(const std::string& reason);

// The plugin's whole output: the status line, then the detail lines.
[[nodiscard]] std::string FormatCheckOutput(const CheckResult& result);

// "FENROWTOOL OK" and the like.
[[nodiscard]] std::string StatusWord(CheckState state);

// A performance data label as the plugin guidelines write it: in single
// quotes when it holds a blank or a quote, a quote doubled; "=" and "|",
// which no label may hold, become "_".
[[nodiscard]] std::string PerfLabel(std::string_view label);

// A byte count above which the plugin's range "T" alerts, for "at or above
// hundredths/100 percent of size": the largest count still below it.
[[nodiscard]] long long ThresholdBytes(long long sizeBytes, int hundredths);

// A percentage from 0.01 to 100 with at most two decimals ("80", "92.5").
// False when the text is not one.
[[nodiscard]] bool ParsePercent(std::string_view text, int& hundredths);
