#pragma once

#include "core/log/LogJournal.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The log lines not yet written to the log file. The run's thread appends;
// the Save command takes a copy and, once the copy is on disk, drops exactly
// that much from the front. One lock keeps an append and a take apart, so no
// line is lost or written twice.
//
// Once told the log file's path, the text also lives in a journal beside
// it (LogJournal) while any of it is pending, so that a killed process
// loses none of it. A journal that cannot be written is given up silently:
// the text stays in memory as before.
class PendingLog
{
public:
    void Append(const std::string& line);
    std::string Snapshot() const;
    void DropFront(std::size_t byteCount);
    void Clear();
    bool Empty() const;

    // Keeps the pending text in a journal beside logPath from the next
    // append on; an empty path keeps none. A journal already open stays
    // where it is. Called at the start of each run, it also tries again
    // after a journal that could not be written.
    void KeepJournalBeside(const std::string& logPath);
    // How a recovered journal of a killed run is ended (the run's 003
    // line); without it, writes of this text recover no journals.
    void SetCanceledLine(std::function<std::string()> canceledLine);
    std::function<std::string()> CanceledLine() const;

    // Tests only: the journal's path, empty while there is none.
    std::string JournalPathForTesting() const;

private:
    // Called with m_mutex held.
    void SyncJournalLocked();
    void CloseJournalLocked();
    void GiveUpJournalLocked();

    mutable std::mutex m_mutex;
    std::string m_text;
    std::string m_journalBeside;
    bool m_journalFailed = false;
    std::unique_ptr<LogJournal> m_journal;
    std::function<std::string()> m_canceledLine;
};
