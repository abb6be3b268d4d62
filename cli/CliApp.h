#pragma once

#include <ostream>
#include <string>
#include <vector>

class CliRunHost;
class InterruptPipe;
struct RunOptions;

// Exit statuses of fenrowtool-cli.
namespace CliExit {
inline constexpr int kOk = 0;           // every camera got an information entry
inline constexpr int kCameraError = 1;  // at least one camera got an error entry
inline constexpr int kUsage = 2;        // bad call, or the camera file was refused
// The log text went to standard error instead, or the file of failed
// cameras could not be written (and no older one is left at its path).
inline constexpr int kLogNotWritten = 3;
inline constexpr int kInterrupted = 130;  // stopped with Ctrl+C (128 + SIGINT); SIGTERM and SIGHUP give 128 + theirs
}  // namespace CliExit

// What the process around the command supplies; tests leave the defaults.
struct CliContext
{
    // Draw the "k / n" progress line on err; only when err is a terminal.
    bool showProgress = false;
    // Where Ctrl+C arrives; null when the caller does not catch it.
    InterruptPipe* interrupts = nullptr;
};

// The whole command: parses args (without the program name), reads the
// camera file, runs the operation, writes the log file. Returns the exit
// status. Everything it prints goes to out and err.
[[nodiscard]] int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                         const CliContext& context = {});

// Runs the host's operation to its end, with no more cameras at once than
// the free descriptors allow (lowering the jobs is announced on err). With
// the context's stop signals installed, the first stops the run after the
// cameras in progress (SIGTERM and SIGHUP after a grace) and a second gives
// them up, each announced on err.
void RunOnHost(CliRunHost& host, RunOptions options, const CliContext& context, std::ostream& err);
