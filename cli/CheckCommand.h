#pragma once

#include "cli/CheckEvaluation.h"

#include <ostream>
#include <string>
#include <vector>

struct CliContext;

// The first argument that makes the tool a monitoring plugin.
inline constexpr const char* kCheckCommand = "check";

// What the check's command line asks for.
struct CheckOptions
{
    std::vector<std::string> camerasPaths;
    int jobs = 0;         // cameras asked at once, as for info
    std::string logPath;  // empty: no log file
    int languageId = 0;   // of the log file; 0: the user's interface language
    CheckLimits limits;
    bool help = false;
};

// Parses the arguments after "check". False with a one-line reason in error.
[[nodiscard]] bool ParseCheckArguments(const std::vector<std::string>& args, CheckOptions& options, std::string& error);

// The text of "check --help".
std::string CheckUsageText();

// The whole check: parses args (after "check"), runs the information
// operation over the cameras, prints the plugin's output on out and returns
// its exit status (0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN). Writes no log
// file unless asked to, and never prints a password.
[[nodiscard]] int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                           const CliContext& context);
