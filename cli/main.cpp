#include "cli/CliApp.h"
#include "cli/InterruptPipe.h"

#include <csignal>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);

    // A reader that goes away (a pager quit early, "| head") must not end
    // the run before the log file is written; the lost output is all it costs.
    std::signal(SIGPIPE, SIG_IGN);

    CInterruptPipe interrupts;
    // Without the pipe Ctrl+C ends the program as usual; the run looks at
    // Installed() itself.
    (void)interrupts.Install();

    CliContext context;
    context.showProgress = isatty(STDERR_FILENO) == 1;
    context.interrupts = &interrupts;
    return RunCli(args, std::cout, std::cerr, context);
}
