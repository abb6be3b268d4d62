#include "cli/CliApp.h"

#include "cli/CliHost.h"
#include "cli/CliOptions.h"
#include "cli/InterruptPipe.h"
#include "cli/RowPrinter.h"
#include "cli/TableLayout.h"
#include "core/camera/CameraEntry.h"
#include "core/log/LogFile.h"
#include "core/platform/Platform.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "core/run/OperationRun.h"
#include "core/ui/CameraFile.h"
#include "core/ui/CameraInput.h"

#include <csignal>
#include <memory>
#include <pthread.h>

namespace {

constexpr const char* kProgramName = "fenrowtool-cli";

// Reads and checks the camera file with the desktop import's rules, into an
// empty list. False after printing the refusal.
bool LoadCameras(const std::string& path, const StringTable& strings, std::vector<CameraEntry>& entries, std::ostream& err)
{
    std::string bytes;
    const auto opened = OpenCameraFile(path, bytes);
    if (opened != CameraFileOpen::Ok) {
        const auto message = MessageForOpenError(opened);
        err << FormatErrorMessage(strings, message.messageId, message.displayCode) << '\n';
        return false;
    }
    const auto imported = ImportCameraFile(bytes, kMaxCameras);
    if (imported.code != 0) {
        const auto message = MessageForImportCode(imported.code);
        err << FormatErrorMessage(strings, message.messageId, message.displayCode);
        if (imported.line > 0)
            err << " [line " << imported.line << ']';
        err << '\n';
        return false;
    }
    entries.clear();
    for (const auto& row : imported.rows)
        entries.push_back(ToCameraEntry(row));
    return true;
}

// Message 132 up to its first line break: the part that fits a terminal.
std::string FirstSentence(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Runs on a worker so that the waiting thread can take Ctrl+C. The worker
// is started with the stop signals blocked, so they always land on the
// waiting thread and never interrupt a transfer. The first stop lets the
// camera in progress finish; a second one gives it up.
void RunWithInterrupts(CCliRunHost& host, CInterruptPipe& interrupts, std::ostream& err)
{
    host.SetFinishedCallback([&interrupts] { interrupts.NotifyDone(); });
    CRunWorker worker;
    const sigset_t blocked = CInterruptPipe::StopSignals();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    const bool started = worker.StartRun(host);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!started) {
        // No thread to spare: run here, without Ctrl+C as Stop.
        host.SetFinishedCallback({});
        RunOperation(host);
        return;
    }

    int stops = 0;
    while (interrupts.Wait() == CInterruptPipe::Event::Interrupt) {
        if (++stops == 1)
            host.RequestStop(&err);
        else
            host.AbortCameraInProgress(&err);
    }
    worker.Join();
}

}  // namespace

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

    const int language = options.languageId != 0 ? options.languageId : fenrow::platform::UserUiLanguage();
    const StringTable& strings = StringTable::ForLanguage(language);

    std::vector<CameraEntry> entries;
    if (!LoadCameras(options.camerasPath, strings, entries, err))
        return CliExit::kUsage;

    std::string logPath = options.logPath;
    if (logPath.empty()) {
        const std::string folder = fenrow::platform::CurrentDirectory();
        logPath = folder.empty() ? std::string(kLogFileName) : DefaultLogPath(folder);
    }

    std::unique_ptr<IRowPrinter> printer;
    if (options.json) {
        printer = std::make_unique<CJsonPrinter>(out);
    } else {
        std::vector<std::string> hosts;
        for (const CameraEntry& entry : entries)
            hosts.push_back(entry.m_strHost);
        printer = std::make_unique<CTablePrinter>(out, CTableLayout(strings, options.operation, hosts));
    }

    CCliRunHost host(strings, std::move(entries), options.operation, logPath, *printer,
                     context.showProgress ? &err : nullptr);
    if (context.interrupts && context.interrupts->Installed())
        RunWithInterrupts(host, *context.interrupts, err);
    else
        RunOperation(host);

    if (!host.LogWritten()) {
        err << FirstSentence(strings.Get(Ids::kAutoSaveLogFailed)) << '\n';
        err << host.LogPath() << ": " << host.LogFailureReason() << '\n';
        err << host.UnwrittenLog() << std::flush;
        return CliExit::kLogNotWritten;
    }
    if (host.Canceled()) {
        const int signalNumber = context.interrupts ? context.interrupts->FirstSignal() : 0;
        return signalNumber > 0 ? 128 + signalNumber : CliExit::kInterrupted;
    }
    return host.CameraErrorSeen() ? CliExit::kCameraError : CliExit::kOk;
}
