#pragma once

#include "core/camera/CardCodes.h"

#include <string>
#include <vector>

// What the command line asks for. Filled by ParseArguments.
struct CliOptions
{
    enum class Action
    {
        Run,
        Help,
        Version,
    };

    Action action = Action::Run;
    int operation = Operation::kUnmount;  // always set when action is Run
    std::string operationName;  // "info", "mount" or "unmount"
    std::string camerasPath;
    std::string logPath;        // empty: Fenrowtool.log in the current folder
    int languageId = 0;         // 0: the user's interface language
    bool json = false;
};

// Parses the arguments after the program name. False with a one-line
// reason in error when they do not form a valid call; options is then
// unspecified.
[[nodiscard]] bool ParseArguments(const std::vector<std::string>& args, CliOptions& options, std::string& error);

// The text of --help.
std::string UsageText();
