#include "core/log/LogFile.h"
#include "core/log/LogJournal.h"
#include "core/platform/Platform.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

namespace {

// The automatic write (worker thread) and the Save command (window thread)
// may meet; a single lock keeps their file steps from interleaving.
std::mutex g_logWriteMutex;

// Files that end in a torn line because a failed append could not be cut
// back; the next append to one of them starts on a new line where the
// file's end cannot be read under the lock. Guarded by
// g_tornMutex, as AppendToLogFile is also called without the write lock.
std::mutex g_tornMutex;
std::set<std::string> g_tornFiles;

std::function<void()> g_onLogWritten;

}  // namespace

LogAppendResult AppendToLogFile(const std::string& path, std::string_view bytes, std::chrono::milliseconds lockWait,
                                JournalRecovery* recovery)
{
    LogAppendResult result;
    // A NUL inside the path would silently name a different file.
    if (path.empty() || path.find('\0') != std::string::npos) {
        result.reason = LogFileErrorText(ENOENT);
        return result;
    }

    bool knownTorn;
    {
        std::lock_guard lock(g_tornMutex);
        knownTorn = g_tornFiles.count(path) != 0;
    }

    result = AppendAtFileEnd(path, bytes, knownTorn, lockWait, recovery);

    std::lock_guard lock(g_tornMutex);
    if (result.written && !bytes.empty())
        g_tornFiles.erase(path);
    else if (result.tornLine)
        g_tornFiles.insert(path);
    return result;
}

bool WritePendingLog(PendingLog& pending, const std::string& path, std::string* failureReason, bool* inUse)
{
    std::lock_guard lock(g_logWriteMutex);
    // Lines appended while the file is written stay behind the snapshot and
    // go with the next write.
    const std::string snapshot = pending.Snapshot();
    std::unique_ptr<JournalRecovery> recovery;
    if (auto canceledLine = pending.CanceledLine())
        recovery = std::make_unique<JournalRecovery>(std::move(canceledLine));
    LogAppendResult result = AppendToLogFile(path, snapshot, kLogLockWait, recovery.get());
    if (inUse)
        *inUse = result.inUse;
    if (!result.written) {
        if (failureReason)
            *failureReason = std::move(result.reason);
        return false;
    }
    if (g_onLogWritten)
        g_onLogWritten();
    pending.DropFront(snapshot.size());
    return true;
}

void SetLogWrittenHookForTesting(std::function<void()> hook)
{
    std::lock_guard lock(g_logWriteMutex);
    g_onLogWritten = std::move(hook);
}

std::string DefaultLogPath(const std::string& startFolder)
{
    // An unreadable start-up folder arrives empty; the bare name keeps the
    // file out of the file-system root.
    if (startFolder.empty())
        return kLogFileName;
    return startFolder + kLogFolderSeparator + kLogFileName;
}

std::string LogFileErrorText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

std::string LogFileInUseText()
{
    return StringTable::ForLanguage(fenrow::platform::kLangEnglish).Get(Ids::kFileInUse);
}
