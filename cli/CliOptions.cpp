/*
 * Turns the argument list after the program name into a CliOptions and builds the --help text.
 * ParseArguments walks the arguments with an OptionCursor, matching each option name and taking or
 * refusing its value through the cursor, and reads the first bare word as the operation, looked up
 * in the operation table. Language and job counts go through the strict decimal parsers above it.
 * Only after the whole list is read does it demand an operation and at least one --cameras file,
 * and refuse --prometheus for an operation that does not read card information. UsageText joins
 * the paragraphs chosen for the system at compile time into one fixed text.
 */
#include "cli/CliOptions.h"

#include "cli/OptionCursor.h"

#include "core/camera/CardCodes.h"
#include "core/camera/Operations.h"
#include "core/platform/Platform.h"
#include "core/run/OperationRun.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// Linear search of the operation table by command name: the first row whose name matches exactly,
// case included, wins, and operation is left untouched when none does.
bool OperationFromName(const std::string& name, Operation& operation)
{
    for (const OperationRow& row : AllOperations()) {
        if (name == row.commandName) {
            operation = row.operation;
            return true;
        }
    }
    return false;
}

// Only the seven carried languages, written as plain decimal digits.
bool LanguageFromText(const std::string& text, int& languageId)
{
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a leading minus and stops at the first non-digit; a number too large for
    // int gives result_out_of_range.
    const auto [next, ec] = std::from_chars(text.data(), end, value);
    // The empty test comes first, so text[0] is only read when it exists; next != end refuses
    // "1033x", and the leading '0' test refuses "01033" as well as "0".
    if (text.empty() || ec != std::errc() || next != end || text[0] == '0')
        return false;
    const auto& carried = fenrow::platform::kSupportedLanguages;
    // Membership in the platform's table is the only range check, so a negative number such as
    // "-1033" is refused here.
    if (std::find(std::begin(carried), std::end(carried), value) == std::end(carried))
        return false;
    languageId = value;
    return true;
}

// 1 to kMaxJobs, written as plain decimal digits.
bool JobsFromText(const std::string& text, int& jobs)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [next, ec] = std::from_chars(text.data(), end, value);
    // A minus sign parses, so "-3" fails on value < 1, while "0" and "016" already fail on the
    // leading zero.
    if (text.empty() || ec != std::errc() || next != end || text[0] == '0' || value < 1 || value > kMaxJobs)
        return false;
    jobs = value;
    return true;
}

}  // namespace

bool ParseArguments(const std::vector<std::string>& args, CliOptions& options, std::string& error)
{
    // Reset first, so that no field from an earlier call survives into this one.
    options = CliOptions{};
    // Tracked apart from the fields, because operation always holds a default and the camera
    // requirement is only checked after the loop.
    bool haveOperation = false;
    bool haveCameras = false;

    OptionCursor cursor(args);
    while (cursor.Next()) {
        const std::string& arg = cursor.Argument();
        const std::string& name = cursor.Name();
        std::string value;
        // Each helper writes its own failure reason into error, so the branches below only need to
        // return false.
        const auto takeValue = [&]() -> bool { return cursor.TakeValue(value, error); };
        // A value that names a file: present and not empty.
        const auto takeFileName = [&]() -> bool {
            if (!takeValue())
                return false;
            // Checked here rather than in the cursor, so that a value that is present but empty
            // gets a message naming the option.
            if (value.empty()) {
                error = name + " needs a file name";
                return false;
            }
            return true;
        };
        const auto noValue = [&]() -> bool { return cursor.NoValue(error); };

        // Help and version end parsing at once: later arguments go unread and no operation or
        // camera file is required, but an error in an argument before them still fails the call.
        if (name == "--help" || name == "-h") {
            if (!noValue())
                return false;
            options.action = CliOptions::Action::Help;
            return true;
        }
        if (name == "--version") {
            if (!noValue())
                return false;
            options.action = CliOptions::Action::Version;
            return true;
        }
        if (name == "--cameras") {
            if (!takeFileName())
                return false;
            // Repeatable: each --cameras adds one file in the order given, while the single-valued
            // options below keep the last value given.
            options.camerasPaths.push_back(value);
            haveCameras = true;
        } else if (name == "--log") {
            if (!takeFileName())
                return false;
            options.logPath = value;
        } else if (name == "--lang") {
            if (!takeValue())
                return false;
            if (!LanguageFromText(value, options.languageId)) {
                error = "unknown language '" + value + "' (1031, 1033, 1036, 1040, 1041, 2052 or 3082)";
                return false;
            }
        } else if (name == "--jobs") {
            if (!takeValue())
                return false;
            if (!JobsFromText(value, options.jobs)) {
                error = "--jobs needs a number from 1 to " + std::to_string(kMaxJobs) + ", not '" + value + "'";
                return false;
            }
        } else if (name == "--failed-cameras") {
            if (!takeFileName())
                return false;
            options.failedCamerasPath = value;
        } else if (name == "--prometheus") {
            if (!takeFileName())
                return false;
            options.prometheusPath = value;
        } else if (name == "--quiet" || name == "-q") {
            if (!noValue())
                return false;
            options.quiet = true;
        } else if (name == "--json") {
            if (!noValue())
                return false;
            options.json = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + name;
            return false;
        } else if (!haveOperation) {
            // The first positional word must name an operation; options may come before or after
            // it.
            if (!OperationFromName(arg, options.operation)) {
                error = "unknown operation '" + arg + "' (info, mount or unmount)";
                return false;
            }
            options.operationName = arg;
            haveOperation = true;
        } else {
            // Only one positional word is allowed; any second one is refused.
            error = "unexpected argument '" + arg + "'";
            return false;
        }
    }

    // Checked only after the whole list is read, so the order of the operation and the options
    // does not matter.
    if (!haveOperation) {
        error = "no operation given (info, mount or unmount)";
        return false;
    }
    if (!haveCameras) {
        error = "--cameras FILE is required";
        return false;
    }
    // Depends on the chosen operation's row, so it can only be checked once the operation is
    // known; an operation whose row does not read card information refuses a metrics file.
    if (!options.prometheusPath.empty() && !RowOf(options.operation).readsCardInformation) {
        error = "--prometheus goes with info only";
        return false;
    }
    return true;
}

namespace {

// The parts of the help that differ between the systems: file modes,
// stop signals and descriptor limits do not exist on Windows, whose
// console has Ctrl+Break and a close button instead.
#ifdef _WIN32
constexpr const char* kFailedFileMode = "";
constexpr const char* kMetricsFileMode = "";
// Spliced into UsageText as a whole paragraph between blank lines, so each variant ends with its
// own newline.
constexpr const char* kStopsAndLimits =
    "Ctrl+C or Ctrl+Break stops the run after the cameras in progress; a second\n"
    "one stops it at once, logging those cameras as not reached. Closing the\n"
    "console window, signing out or shutting down gives the cameras in progress\n"
    "2.5 s, then gives them up the same way, the log written.\n"
    "\n"
    "Paths may name a folder in any language (C:\\Kameras\\Übersicht\\...).\n"
    "On a console every language shows as it is; a pipe or a file redirected\n"
    "to gets UTF-8, as the --json output always is. The log file is written in\n"
    "the system's ANSI code page, a character it lacks as \"?\".\n";
// Appended as the last line of the exit status list, after status 3.
constexpr const char* kInterruptedStatus = "  130  stopped with Ctrl+C or Ctrl+Break\n";
#else
// Inserted right after "passwords included" and before the closing parenthesis, hence the leading
// comma; the empty Windows variant leaves the parenthesis closing at once.
constexpr const char* kFailedFileMode = ", mode 0600";
// Carries its own newline and indent, so that the continuation lines up with the column of option
// descriptions.
constexpr const char* kMetricsFileMode = " (mode\n                  0644, for node_exporter's textfile collector)";
constexpr const char* kStopsAndLimits =
    "Ctrl+C stops the run after the cameras in progress; a second one stops\n"
    "it at once, logging those cameras as not reached. SIGTERM and SIGHUP give\n"
    "the cameras in progress at most 5 s, then give them up the same way: the\n"
    "tool ends, its log written, within 10 s of the signal.\n"
    "\n"
    "--jobs is lowered, with a note on standard error, when the limit on open\n"
    "files leaves too few descriptors for that many cameras at once (each takes\n"
    "up to 5); the tool first raises its soft limit to the hard one.\n";
constexpr const char* kInterruptedStatus = "  130  stopped with Ctrl+C (143 SIGTERM, 129 SIGHUP)\n";
#endif

}  // namespace

std::string UsageText()
{
    // Adjacent literals merge at compile time; the first std::string(...) turns the chain into
    // string concatenation, which is why the last piece, a plain pointer, can still be joined with
    // +.
    return "Usage: fenrowtool-cli info|mount|unmount --cameras FILE [--cameras FILE...]\n"
           "                      [--jobs N] [--failed-cameras FILE] [--log FILE]\n"
           "                      [--lang LCID] [--json] [--quiet] [--prometheus FILE]\n"
           "       fenrowtool-cli check --cameras FILE [--cameras FILE...] [--jobs N]\n"
           "                      [--warning PCT] [--critical PCT] [--require-save MODE...]\n"
           "                      [--log FILE]\n"
           "       fenrowtool-cli --help | --version\n"
           "\n"
           "Runs one memory-card operation over every camera of one or more\n"
           "camera specification files, several cameras at once, and appends the\n"
           "log lines to the log file in the order of the files and their lines.\n"
           "\n"
           "Operations:\n"
           "  info       acquire the memory-card information\n"
           "  check      acquire it as a monitoring plugin: one status line, exit\n"
           "             0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN (fenrowtool-cli check\n"
           "             --help says more)\n"
           "  mount      mount the memory card\n"
           "  unmount    unmount the memory card\n"
           "\n"
           "Options:\n"
           "  --cameras FILE  camera specification file (marker line \"Fenrowtool\", then\n"
           "                  host,account,password[,port] lines, any number of them);\n"
           "                  give it again for more files: each is checked on its own\n"
           "                  and any refused file refuses the whole run\n"
           "  --jobs N        cameras worked on at once, 1 to 64 (default 16: a camera\n"
           "                  that never answers costs 20 s or more, and waiting for\n"
           "                  several at once costs little; 1 works one camera after\n"
           "                  another)\n"
           "  --failed-cameras FILE\n"
           "                  after the run, write the cameras that got an error entry,\n"
           "                  and after a stop those never contacted, to FILE as a\n"
           "                  camera specification file (rows as given, passwords\n"
           "                  included" +
           std::string(kFailedFileMode) +
           "), for a retry with --cameras; if it\n"
           "                  cannot be written, no older FILE is left and the exit\n"
           "                  status is 3\n"
           "  --log FILE      log file to append to (default: Fenrowtool.log in the\n"
           "                  current folder); during the run the lines wait beside\n"
           "                  it in FILE.fenrow-journal-XXXXXX, which the next run\n"
           "                  appends to FILE if this one is killed\n"
           "  --lang LCID     language of messages and log lines: 1031 German, 1033 English,\n"
           "                  1036 French, 1040 Italian, 1041 Japanese, 2052 Chinese,\n"
           "                  3082 Spanish (default: the user's interface language)\n"
           "  --json          one JSON object per log entry (JSON Lines) instead of a table\n"
           "  --quiet, -q     no progress line (it is only drawn on a terminal)\n"
           "  --prometheus FILE\n"
           "                  info only: after the run, also after a stop, replace FILE\n"
           "                  with the cards' figures in Prometheus' text format" +
           std::string(kMetricsFileMode) +
           "\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\n"
           "The camera files, the log file, the failed-cameras file and the metrics\n"
           "file must all be different files; a run that names one file twice is\n"
           "refused (status 2).\n"
           "\n" +
           std::string(kStopsAndLimits) +
           "\n"
           "Exit status:\n"
           "  0    every camera was handled (information entries only)\n"
           "  1    at least one camera got an error entry\n"
           "  2    usage error, or a camera specification file was refused\n"
           "  3    the log file could not be written (the log text goes to standard error),\n"
           "       or the failed-cameras file could not be written\n" +
           kInterruptedStatus;
}
