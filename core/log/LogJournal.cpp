/*
 * Keeps a run's pending log text in a journal file beside the log file, and lets a later write
 * take over the journals of killed runs. LogJournal writes each change through its HeldFile at
 * once and flags it unsynced; a thread started by Open syncs it at most once per
 * kJournalSyncPeriod until Remove stops and joins that thread, then deletes the file.
 * JournalRecovery::Collect reads each journal it can take, keeps its whole lines, adds the
 * canceled line where the run did not end, and holds the files until RemoveCollected deletes them.
 */
#include "core/log/LogJournal.h"

#include "core/log/LogEntry.h"

#include <string_view>
#include <system_error>

namespace {

constexpr char kJournalMark[] = ".fenrow-journal-";
constexpr std::string_view kLineEnd = "\r\n";

std::mutex g_syncedHookMutex;
std::function<void()> g_onSynced;

// The whole lines of a journal: a power cut may leave a last one torn.
std::string_view WholeLines(std::string_view text)
{
    // Cuts after the last CR LF: "a\r\nb" gives "a\r\n"; text without any CR LF gives nothing, so
    // such a journal adds no lines.
    const auto end = text.rfind(kLineEnd);
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + kLineEnd.size());
}

std::string_view LastLine(std::string_view lines)
{
    // Called only with whole lines, which end in CR LF; starting the search before that final CR
    // LF finds the one ending the previous line. "a\r\nb\r\n" gives "b\r\n"; a single line is
    // returned whole.
    const auto before = lines.rfind(kLineEnd, lines.size() - kLineEnd.size() - 1);
    return before == std::string_view::npos ? lines : lines.substr(before + kLineEnd.size());
}

}  // namespace

std::string JournalNamePrefix(const std::string& logPath)
{
    return fenrow::platform::FileNameOfPath(logPath) + kJournalMark;
}

LogJournal::~LogJournal()
{
    Remove();
}

bool LogJournal::Open(const std::string& logPath)
{
    // A journal opened earlier has its thread joined and its file removed before a new one is
    // created.
    Remove();
    int error = 0;
    if (!m_file.CreateNew(fenrow::platform::FolderOfPath(logPath), JournalNamePrefix(logPath), error))
        return false;
    // Remove left m_stopping true, and a new thread would stop at once without this reset.
    m_stopping = false;
    m_unsynced = false;
    try {
        m_syncer = std::thread([this] { SyncUntilStopped(); });
    } catch (const std::system_error&) {
        // Without its syncing thread the journal would reach the disk only
        // when the system pleases.
        m_file.Remove();
        return false;
    }
    return true;
}

bool LogJournal::Append(std::string_view text)
{
    if (!m_file.Append(text))
        return false;
    MarkUnsynced();
    return true;
}

bool LogJournal::Replace(std::string_view text)
{
    if (!m_file.Replace(text))
        return false;
    MarkUnsynced();
    return true;
}

void LogJournal::Remove()
{
    if (m_syncer.joinable()) {
        {
            std::lock_guard lock(m_syncMutex);
            // Set under the lock so the waiting thread's predicate sees it; the join comes before
            // m_file.Remove so no sync runs on a removed file.
            m_stopping = true;
        }
        m_syncWake.notify_all();
        m_syncer.join();
    }
    m_file.Remove();
}

void LogJournal::MarkUnsynced()
{
    std::lock_guard lock(m_syncMutex);
    m_unsynced = true;
}

void LogJournal::SyncUntilStopped()
{
    std::unique_lock lock(m_syncMutex);
    while (!m_stopping) {
        // The lines that come in one period go to the disk together.
        m_syncWake.wait_for(lock, kJournalSyncPeriod, [this] { return m_stopping; });
        if (!m_unsynced || m_stopping)
            continue;
        m_unsynced = false;
        // The lock is dropped for the sync so that Append and Replace, which take it to mark the
        // file unsynced, do not wait for the disk.
        lock.unlock();
        // A failed sync leaves the lines in the system's cache, where a
        // killed process loses none of them; nothing more can be done.
        (void)m_file.Sync();
        {
            std::lock_guard hookLock(g_syncedHookMutex);
            if (g_onSynced)
                g_onSynced();
        }
        lock.lock();
    }
}

std::string JournalRecovery::Collect(const std::string& logPath)
{
    std::string text;
    const std::string folder = fenrow::platform::FolderOfPath(logPath);
    for (const std::string& path : fenrow::platform::FilesStartingWith(folder, JournalNamePrefix(logPath))) {
        auto journal = std::make_unique<fenrow::platform::HeldFile>();
        std::string content;
        // A journal that cannot be taken or read is skipped and not collected, so it stays for a
        // later write.
        if (!journal->TakeAbandoned(path) || !journal->ReadAll(content))
            continue;
        const std::string_view lines = WholeLines(content);
        if (!lines.empty()) {
            text += lines;
            if (!IsRunEndLine(LastLine(lines)))
                text += m_canceledLine();
        }
        // Collected even with no whole lines, so RemoveCollected deletes an empty or fully torn
        // journal too.
        m_collected.push_back(std::move(journal));
    }
    return text;
}

void JournalRecovery::RemoveCollected()
{
    for (auto& journal : m_collected)
        journal->Remove();
    m_collected.clear();
}

void SetJournalSyncedHookForTesting(std::function<void()> hook)
{
    std::lock_guard lock(g_syncedHookMutex);
    g_onSynced = std::move(hook);
}
