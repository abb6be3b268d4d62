#include "cli/CheckCommand.h"
#include "cli/CliApp.h"
#include "cli/ConsoleStream.h"
#include "cli/InterruptPipe.h"
#include "core/platform/Process.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The progress line redraws itself with a carriage return and "erase to the
// end of the line", so it needs a terminal that understands them.
bool StandardErrorIsTerminal()
{
#ifdef _WIN32
    const HANDLE console = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return ::GetConsoleMode(console, &mode) &&
           ::SetConsoleMode(console, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    // Before any descriptor of our own exists: with 0 to 2 closed, the
    // Ctrl+C pipe would take their numbers and the table would be read as
    // Ctrl+C. Both steps are best effort; the tool runs either way.
    [[maybe_unused]] const bool descriptorsOpen = fenrow::platform::OpenMissingStandardDescriptors();
    [[maybe_unused]] const bool noCoreDumps = fenrow::platform::DisableCoreDumps();
    // Each job needs descriptors of its own; RunCli fits the jobs to what
    // is free after this.
    [[maybe_unused]] const bool descriptorsRaised = fenrow::platform::RaiseOpenFileLimit();
    [[maybe_unused]] const bool fileSizeSignalIgnored = fenrow::platform::IgnoreFileSizeSignal();

#ifdef _WIN32
    static_cast<void>(argc);
    static_cast<void>(argv);
    const std::vector<std::string> args = CommandLineArguments();
    // The output is written as it stands: the log text already ends its
    // lines with CR LF, which text mode would make CR CR LF.
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
    // Our texts are UTF-8: whole lines, as UTF-16 on a console and as
    // UTF-8 bytes to a pipe or file.
    UseLineStreamsForStandardOutput();
#else
    const std::vector<std::string> args(argv + 1, argv + argc);

    // A reader that goes away (a pager quit early, "| head") must not end
    // the run before the log file is written; the lost output is all it costs.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    // Without the handlers, the stop signals end the program as usual; the
    // run looks at Installed() itself.
    InterruptPipe interrupts;
    (void)interrupts.Install();

    CliContext context;
    context.showProgress = StandardErrorIsTerminal();
    context.interrupts = &interrupts;
    if (!args.empty() && args.front() == kCheckCommand)
        return RunCheck({args.begin() + 1, args.end()}, std::cout, std::cerr, context);
    return RunCli(args, std::cout, std::cerr, context);
}
