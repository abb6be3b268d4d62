#include "CliApp.h"
#include "InterruptPipe.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);

    CInterruptPipe interrupts;
    interrupts.Install();

    CliContext context;
    context.showProgress = isatty(STDERR_FILENO) == 1;
    context.interrupts = &interrupts;
    return RunCli(args, std::cout, std::cerr, context);
}
