#include "cli/CliApp.h"

#include "cli/CameraSet.h"
#include "cli/CliHost.h"
#include "cli/CliOptions.h"
#include "cli/DistinctFiles.h"
#include "cli/FailedCameras.h"
#include "cli/InterruptPipe.h"
#include "cli/PrometheusText.h"
#include "cli/ReplacingFile.h"
#include "cli/RowPrinter.h"
#include "cli/TableLayout.h"
#include "core/camera/CameraEntry.h"
#include "core/log/LogFile.h"
#include "core/platform/Platform.h"
#include "core/platform/Process.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "core/run/OperationRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>

namespace {

constexpr const char* kProgramName = "fenrowtool-cli";

// Read by node_exporter, which runs as a user of its own.
constexpr unsigned kMetricsFileMode = 0644;

// How long SIGTERM and SIGHUP leave the cameras in progress: a service
// manager sends SIGKILL some time after SIGTERM (90 s by default), and the
// log of the whole run must be written before that.
constexpr std::chrono::seconds kHardStopGrace{5};

bool IsHardStop(int signalNumber)
{
#ifdef _WIN32
    static_cast<void>(signalNumber);
    return false;
#else
    return signalNumber == SIGTERM || signalNumber == SIGHUP;
#endif
}

// Message 132 up to its first line break: the part that fits a terminal.
std::string FirstSentence(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Runs on a worker so that the waiting thread can take Ctrl+C. The worker
// is started with the stop signals blocked, so they always land on the
// waiting thread and never interrupt a transfer; the threads the run starts
// for its jobs inherit that mask. The first stop lets the cameras in
// progress finish; a second one gives them up, and so does the end of the
// grace after a first SIGTERM or SIGHUP.
void RunWithInterrupts(CliRunHost& host, const RunOptions& options, InterruptPipe& interrupts, std::ostream& err)
{
    host.SetFinishedCallback([&interrupts] { interrupts.NotifyDone(); });
    RunWorker worker;
    bool started = false;
    {
        const StopSignalsBlocked shield;
        started = worker.StartRun(host, options);
    }
    if (!started) {
        // No thread to spare: run here, and let the signal handler ask the
        // run to stop, as no thread is left to wait for it.
        host.SetFinishedCallback({});
        RunStop stop;
        interrupts.HandStopsTo(&stop, kHardStopGrace);
        RunOperation(host, options, stop.Token());
        interrupts.HandStopsTo(nullptr, kHardStopGrace);
        return;
    }

    using Clock = std::chrono::steady_clock;
    int stops = 0;
    Clock::time_point giveUpAt = Clock::time_point::max();
    for (;;) {
        const InterruptPipe::Event event = interrupts.Wait(giveUpAt);
        if (event == InterruptPipe::Event::Done)
            break;
        if (event == InterruptPipe::Event::Interrupt && ++stops == 1) {
            worker.RequestStop();
            if (IsHardStop(interrupts.LastSignal())) {
                giveUpAt = Clock::now() + kHardStopGrace;
                host.AnnounceHardStop(&err, static_cast<int>(kHardStopGrace.count()));
            } else {
                host.AnnounceStop(&err);
            }
        } else {
            worker.GiveUpCamerasInProgress();
            host.AnnounceGiveUp(&err);
            giveUpAt = Clock::time_point::max();
        }
    }
    worker.Join();
}

// Refuses a run that would read and write one file under two names.
bool RunFilesDiffer(const CliOptions& options, const std::string& logPath, std::ostream& err)
{
    std::vector<RunFile> files;
    for (const std::string& path : options.camerasPaths)
        files.push_back({"--cameras", path});
    files.push_back({"--log", logPath});
    if (!options.failedCamerasPath.empty())
        files.push_back({"--failed-cameras", options.failedCamerasPath});
    if (!options.prometheusPath.empty())
        files.push_back({"--prometheus", options.prometheusPath});
    std::size_t first = 0;
    std::size_t second = 0;
    if (!FindSameFile(files, first, second))
        return true;
    err << kProgramName << ": " << files[first].option << ' ' << files[first].path << " and " << files[second].option
        << ' ' << files[second].path << " are the same file; every file of a run must be a different one\n";
    return false;
}

}  // namespace

void RunOnHost(CliRunHost& host, RunOptions options, const CliContext& context, std::ostream& err)
{
    // A job without a descriptor would log a healthy camera as unreachable:
    // never more at once than the descriptors allow.
    const int wantedJobs = std::clamp(options.jobs, 1, std::max(static_cast<int>(host.GetEntries().size()), 1));
    const long freeDescriptors = fenrow::platform::FreeDescriptorCount();
    if (const int jobs = JobsForDescriptors(wantedJobs, freeDescriptors); jobs < wantedJobs) {
        options.jobs = jobs;
        err << kProgramName << ": --jobs lowered to " << jobs << ": only " << freeDescriptors
            << " file descriptors are free\n";
    }

    if (context.interrupts && context.interrupts->Installed())
        RunWithInterrupts(host, options, *context.interrupts, err);
    else
        RunOperation(host, options);
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliContext& context)
{
    CliOptions options;
    std::string error;
    if (!ParseArguments(args, options, error)) {
        err << kProgramName << ": " << error << "\n\n" << UsageText();
        return CliExit::kUsage;
    }
    if (options.action == CliOptions::Action::Help) {
        out << UsageText();
        return CliExit::kOk;
    }
    if (options.action == CliOptions::Action::Version) {
        out << kProgramName << ' ' << FENROW_VERSION_TEXT << '\n';
        return CliExit::kOk;
    }

    const int language = options.languageId != 0 ? options.languageId : fenrow::platform::UiLanguageFromEnvironment();
    const StringTable& strings = StringTable::ForLanguage(language);

    std::string logPath = options.logPath;
    if (logPath.empty()) {
        const std::string folder = fenrow::platform::CurrentDirectory();
        logPath = folder.empty() ? std::string(kLogFileName) : DefaultLogPath(folder);
    }
    if (!RunFilesDiffer(options, logPath, err))
        return CliExit::kUsage;

    CameraSet cameras;
    if (!LoadCameraFiles(options.camerasPaths, strings, cameras, err))
        return CliExit::kUsage;

    // Before the run, so that a file that cannot be written refuses the run
    // before any camera is contacted.
    std::unique_ptr<FailedCamerasFile> failedFile;
    if (!options.failedCamerasPath.empty()) {
        failedFile = std::make_unique<FailedCamerasFile>(options.failedCamerasPath);
        if (std::string reason; !failedFile->Prepare(reason)) {
            err << kProgramName << ": --failed-cameras: " << reason << '\n';
            return CliExit::kUsage;
        }
    }

    std::unique_ptr<ReplacingFile> metricsFile;
    if (!options.prometheusPath.empty()) {
        metricsFile = std::make_unique<ReplacingFile>(options.prometheusPath, kMetricsFileMode);
        if (std::string reason; !metricsFile->Prepare(reason)) {
            err << kProgramName << ": --prometheus: " << reason << '\n';
            return CliExit::kUsage;
        }
    }

    std::unique_ptr<RowPrinter> printer;
    if (options.json) {
        printer = std::make_unique<JsonPrinter>(out);
    } else {
        std::vector<std::string> hosts;
        for (const CameraEntry& entry : cameras.entries)
            hosts.push_back(entry.host);
        printer = std::make_unique<TablePrinter>(out, TableLayout(strings, options.operation, hosts));
    }

    RunOptions runOptions;
    runOptions.jobs = options.jobs;
    const bool showProgress = context.showProgress && !options.quiet;
    CliRunHost host(strings, std::move(cameras), options.operation, logPath, *printer, showProgress ? &err : nullptr);
    RunOnHost(host, runOptions, context, err);

    // A script retries what this file names; one that could not be written
    // must not leave it an older list, so the run then ends with exit 3.
    bool failedWritten = true;
    if (failedFile) {
        if (std::string reason; !failedFile->Commit(host.FailedCameras(), reason)) {
            err << kProgramName << ": --failed-cameras: " << reason << '\n';
            failedWritten = false;
        }
    }

    if (metricsFile) {
        if (std::string reason; !metricsFile->Commit(FormatPrometheusText(host.Report()), reason))
            err << kProgramName << ": --prometheus: " << reason << '\n';
    }

    if (!host.LogWritten()) {
        err << FirstSentence(strings.Get(Ids::kAutoSaveLogFailed)) << '\n';
        // The camera file's words for the same case, in the user's language.
        err << host.LogPath() << ": " << (host.LogInUse() ? strings.Get(Ids::kFileInUse) : host.LogFailureReason())
            << '\n';
        // The log text is in the system's code page, standard error in
        // UTF-8 like every other message: one encoding on one stream.
        err << fenrow::platform::FromSystemCodePage(host.UnwrittenLog()) << std::flush;
        return CliExit::kLogNotWritten;
    }
    if (!failedWritten)
        return CliExit::kLogNotWritten;
    if (host.Canceled()) {
        const int signalNumber = context.interrupts ? context.interrupts->FirstSignal() : 0;
        return signalNumber > 0 ? 128 + signalNumber : CliExit::kInterrupted;
    }
    return host.CameraErrorSeen() ? CliExit::kCameraError : CliExit::kOk;
}
