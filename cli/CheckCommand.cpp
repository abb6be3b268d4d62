/*
 * Implements the check command, which turns an information run into monitoring-plugin output.
 * ParseCheckArguments reads the check's own options, refuses the output options of info, and hands
 * every other argument to info's parser so that both commands share the rules for cameras, jobs,
 * log and language. RunCheck then loads the camera files and runs the information operation
 * through a CliRunHost whose printer prints nothing. It passes the host's report to EvaluateCheck,
 * and both the printed status line and the exit status come from that result. Bad arguments and a
 * refused camera file end as an UNKNOWN status line on out.
 */
#include "cli/CheckCommand.h"

#include "cli/CameraSet.h"
#include "cli/CliApp.h"
#include "cli/CliHost.h"
#include "cli/CliOptions.h"
#include "cli/OptionCursor.h"
#include "cli/RowPrinter.h"
#include "core/platform/Platform.h"
#include "core/res/StringTable.h"
#include "core/run/OperationRun.h"

#include <sstream>

namespace {

// The check prints no rows: its answer is the status line.
class NoRowPrinter final : public RowPrinter
{
public:
    // Both do nothing: EvaluateCheck reads the host's report, not printed rows.
    void Begin() override {}
    void Print(const LogRow&, const CameraSource*, const CameraOutcome*) override {}
};

// The index found is the position used in limits.requireSave and in the card's canSave flags. The
// comparison is exact, so "Event" or " event" is refused.
bool ModeFromName(std::string_view name, int& mode)
{
    for (int k = 0; k < 5; ++k) {
        if (name == kRecordingModeNames[k]) {
            mode = k;
            return true;
        }
    }
    return false;
}

// A refusal can span lines; the status line holds one.
std::string OneLine(const std::string& text)
{
    // Empty parts are dropped, so blank lines and a final newline add no extra spaces: "a\n\nb\n"
    // becomes "a b".
    std::string line;
    std::istringstream lines(text);
    for (std::string part; std::getline(lines, part);) {
        if (!part.empty())
            line += line.empty() ? part : " " + part;
    }
    return line;
}

}  // namespace

bool ParseCheckArguments(const std::vector<std::string>& args, CheckOptions& options, std::string& error)
{
    // Resets to the defaults first, so nothing from a previous parse into the same options
    // remains.
    options = CheckOptions{};
    // The options the check shares with info are read by info's parser,
    // so that they keep its rules and messages.
    std::vector<std::string> shared{"info"};
    OptionCursor cursor(args);
    while (cursor.Next()) {
        const std::string& name = cursor.Name();
        std::string value;
        // On failure the cursor fills error, and each branch returns false at once so that this
        // message stands.
        const auto takeValue = [&]() -> bool { return cursor.TakeValue(value, error); };

        // Returns at once: options after --help are not read, and the two limits are not compared.
        if (name == "--help" || name == "-h") {
            options.help = true;
            return true;
        }
        if (name == "--warning" || name == "--critical") {
            if (!takeValue())
                return false;
            // Both limits are kept in hundredths of a percent: "80" gives 8000, and "95.5" gives
            // 9550.
            int& limit = name == "--warning" ? options.limits.warningHundredths : options.limits.criticalHundredths;
            if (!ParsePercent(value, limit)) {
                error = name + " needs a percentage above 0 and up to 100, not '" + value + "'";
                return false;
            }
        } else if (name == "--require-save") {
            if (!takeValue())
                return false;
            // "event,manual" or the option again for each mode.
            std::istringstream modes(value);
            // Each comma-separated name sets its flag. A mode named twice, in one list or by
            // repeating the option, only sets the same flag again.
            for (std::string mode; std::getline(modes, mode, ',');) {
                int index = 0;
                if (!ModeFromName(mode, index)) {
                    error = "unknown recording mode '" + mode + "' (stream, upload, event, timer or manual)";
                    return false;
                }
                options.limits.requireSave[index] = true;
            }
        } else if (name == "--json" || name == "--failed-cameras" || name == "--prometheus" || name == "--quiet" ||
                   name == "-q" || name == "--version") {
            error = "option " + name + " does not go with check";
            return false;
        } else {
            // Everything else is gathered in order behind "info" for info's parser.
            shared.push_back(cursor.Argument());
        }
    }
    // This is checked after the loop, so the order of the two options does not matter. Equal
    // limits pass, and then Judge's critical test, made first, wins.
    if (options.limits.warningHundredths > options.limits.criticalHundredths) {
        error = "--warning must not be above --critical";
        return false;
    }

    // Of what info's parser fills, only the four fields below are taken.
    CliOptions info;
    if (!ParseArguments(shared, info, error))
        return false;
    options.camerasPaths = info.camerasPaths;
    options.jobs = info.jobs;
    options.logPath = info.logPath;
    options.languageId = info.languageId;
    return true;
}

std::string CheckUsageText()
{
    return "Usage: fenrowtool-cli check --cameras FILE [--cameras FILE...] [--jobs N]\n"
           "                      [--warning PCT] [--critical PCT] [--require-save MODE...]\n"
           "                      [--log FILE] [--lang LCID]\n"
           "\n"
           "Acquires the memory-card information of every camera as a monitoring plugin\n"
           "(Nagios, Icinga, Naemon): prints one status line with performance data, then\n"
           "one line per camera that is not OK. Writes no log file unless --log is given.\n"
           "\n"
           "  CRITICAL  a camera unreachable, refusing the account, not supported or\n"
           "            failing its card request; a card not inserted or not mounted;\n"
           "            a card at or above --critical percent used (default 95); a mode\n"
           "            named by --require-save that cannot save\n"
           "  WARNING   a card at or above --warning percent used (default 80)\n"
           "  UNKNOWN   bad arguments, a refused camera file, the run stopped, the log\n"
           "            file not written\n"
           "\n"
           "Options:\n"
           "  --cameras FILE, --jobs N, --log FILE, --lang LCID   as for info\n"
           "  --warning PCT   percentage used at which a card is WARNING (0.01 to 100)\n"
           "  --critical PCT  percentage used at which a card is CRITICAL (0.01 to 100)\n"
           "  --require-save MODE\n"
           "                  stream, upload, event, timer or manual: CRITICAL when the\n"
           "                  card cannot save in that mode; repeat it, or list modes\n"
           "                  with commas\n"
           "\n"
           "Performance data, per camera with a mounted card: 'HOST:PORT used' in bytes\n"
           "with the warning and critical thresholds, 0 and the card's size, and\n"
           "'HOST:PORT total' in bytes.\n"
           "\n"
           "Exit status: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN\n";
}

int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliContext& context)
{
    CheckOptions options;
    std::string error;
    if (!ParseCheckArguments(args, options, error)) {
        // The output is the UNKNOWN line, then the usage text up to its first blank line, which is
        // the synopsis.
        out << FormatCheckOutput(UnknownResult(error)) << CheckUsageText().substr(0, CheckUsageText().find("\n\n"))
            << '\n';
        return static_cast<int>(CheckState::Unknown);
    }
    if (options.help) {
        out << CheckUsageText();
        return static_cast<int>(CheckState::Ok);
    }

    // A language of 0 means none was given, so the environment's interface language is used.
    const int language = options.languageId != 0 ? options.languageId : fenrow::platform::UiLanguageFromEnvironment();
    const StringTable& strings = StringTable::ForLanguage(language);

    CameraSet cameras;
    // The refusal is gathered in a string, not written to err, so that OneLine can fold it into
    // the status line.
    std::ostringstream refusal;
    if (!LoadCameraFiles(options.camerasPaths, strings, cameras, refusal)) {
        out << FormatCheckOutput(UnknownResult("camera file refused: " + OneLine(refusal.str())));
        return static_cast<int>(CheckState::Unknown);
    }

    NoRowPrinter printer;
    // The cameras are moved into the host, and the report evaluated below comes from it.
    CliRunHost host(strings, std::move(cameras), Operation::AcquireInformation, options.logPath, printer, nullptr);
    RunOptions runOptions;
    runOptions.jobs = options.jobs;
    // Whatever the run writes goes to err. The plugin's output on out follows only after the run.
    RunOnHost(host, runOptions, context, err);

    std::string toolFailure;
    // A log the host reports as not written makes the result at least UNKNOWN through toolFailure,
    // even when every camera is OK.
    if (!host.LogWritten())
        toolFailure = "log file not written: " + host.LogPath() + ": " + host.LogFailureReason();
    const CheckResult result = EvaluateCheck(host.Report(), options.limits, toolFailure);
    // The flush puts the output out before the exit status is returned.
    out << FormatCheckOutput(result) << std::flush;
    return static_cast<int>(result.state);
}
