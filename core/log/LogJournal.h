#pragma once

#include "core/platform/HeldFile.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The lines of the log file's pending text, on disk as they come: a file
// beside the log file, named after it ("Fenrowtool.log.fenrow-journal-"
// and six characters), so that a run killed before its lines reach the
// log file loses none of them. The process holds it while it lives (see
// HeldFile); a later write of the same log file recovers one that nobody
// holds (JournalRecovery).
//
// Lines are written at once and brought onto the disk at most
// kJournalSyncPeriod later by a thread of the journal's own, so a power cut
// takes the last second's lines at most, and a killed process none. The
// calls are made under the pending text's lock, one at a time.
class LogJournal
{
public:
    ~LogJournal();

    // Creates the journal beside logPath. False when the folder cannot take
    // it; the run then goes on without.
    [[nodiscard]] bool Open(const std::string& logPath);
    [[nodiscard]] bool Append(std::string_view text);
    // What the journal holds from now on: the text still pending.
    [[nodiscard]] bool Replace(std::string_view text);
    // The text is in the log file: the journal goes.
    void Remove();

    const std::string& Path() const { return m_file.Path(); }

private:
    void MarkUnsynced();
    void SyncUntilStopped();

    fenrow::platform::HeldFile m_file;
    std::mutex m_syncMutex;  // guards the two flags below
    std::condition_variable m_syncWake;
    bool m_unsynced = false;
    bool m_stopping = false;
    std::thread m_syncer;
};

// How late a written line reaches the disk at most.
inline constexpr std::chrono::seconds kJournalSyncPeriod{1};

// The start of the names of logPath's journals, without the folder.
std::string JournalNamePrefix(const std::string& logPath);

// The journals of killed runs, taken over by a write of their log file:
// Collect, called while the write holds the log file's lock, holds every
// journal beside it that nobody holds and returns their lines, oldest
// journal first, each run's ended by the line that canceledLine builds
// unless it already ends with its own end line (002 or 003). A journal
// that ends in a torn line (a power cut) loses that part. Once all is
// written, RemoveCollected removes them; otherwise they are let go as they
// were, for a later write. A journal that is held (its run is going on) is
// never touched, and two writes never collect the same journal.
class JournalRecovery
{
public:
    explicit JournalRecovery(std::function<std::string()> canceledLine) : m_canceledLine(std::move(canceledLine)) {}

    [[nodiscard]] std::string Collect(const std::string& logPath);
    void RemoveCollected();

private:
    std::function<std::string()> m_canceledLine;
    std::vector<std::unique_ptr<fenrow::platform::HeldFile>> m_collected;
};

// Tests only: called after every sync of a journal, on its syncing thread.
// An empty function removes it.
void SetJournalSyncedHookForTesting(std::function<void()> hook);
