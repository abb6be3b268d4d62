#include "cli/CliApp.h"
#include "cli/InterruptPipe.h"
#include "core/platform/Process.h"

#include <csignal>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    // Before any descriptor of our own exists: with 0 to 2 closed, the
    // Ctrl+C pipe would take their numbers and the table would be read as
    // Ctrl+C. Both steps are best effort; the tool runs either way.
    [[maybe_unused]] const bool descriptorsOpen = fenrow::platform::OpenMissingStandardDescriptors();
    [[maybe_unused]] const bool noCoreDumps = fenrow::platform::DisableCoreDumps();

    std::vector<std::string> args(argv + 1, argv + argc);

    // A reader that goes away (a pager quit early, "| head") must not end
    // the run before the log file is written; the lost output is all it costs.
    std::signal(SIGPIPE, SIG_IGN);

    // Without the handlers, the stop signals end the program as usual.
    CInterruptPipe interrupts;
    [[maybe_unused]] const bool stopsCaught = interrupts.Install();

    CliContext context;
    context.showProgress = isatty(STDERR_FILENO) == 1;
    context.interrupts = &interrupts;
    return RunCli(args, std::cout, std::cerr, context);
}
