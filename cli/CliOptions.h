#pragma once

#include "core/camera/CardCodes.h"

#include <string>
#include <vector>

// What the command line asks for. Filled by ParseArguments.
struct CliOptions
{
    enum class Action {
        Run,
        Help,
        Version,
    };

    Action action = Action::Run;
    Operation operation = Operation::Unmount;  // always set when action is Run
    std::string operationName;                 // "info", "mount" or "unmount"
    std::vector<std::string> camerasPaths;     // in the order given; one run covers them all
    std::string logPath;                       // empty: Fenrowtool.log in the current folder
    int languageId = 0;                        // 0: the user's interface language
    bool json = false;
    int jobs = kDefaultJobs;        // cameras worked on at once
    std::string failedCamerasPath;  // empty: no file of the failed cameras
    bool quiet = false;             // no progress line even on a terminal
    std::string prometheusPath;     // empty: no metrics file; info only

    // Enough to overlap the long waits of silent or unreachable cameras
    // (20 s and more each) in a large fleet, while each job still holds at
    // most one connection, to a camera of its own.
    static constexpr int kDefaultJobs = 16;
};

// Parses the arguments after the program name. False with a one-line
// reason in error when they do not form a valid call; options is then
// unspecified.
[[nodiscard]] bool ParseArguments(const std::vector<std::string>& args, CliOptions& options, std::string& error);

// The text of --help.
std::string UsageText();
