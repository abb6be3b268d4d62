#include "core/log/PendingLog.h"

#include <algorithm>

void PendingLog::Append(const std::string& line)
{
    std::lock_guard lock(m_mutex);
    m_text += line;
    if (m_journal) {
        if (!m_journal->Append(line))
            GiveUpJournalLocked();
        return;
    }
    if (m_journalBeside.empty() || m_journalFailed)
        return;
    // Lines left over from an earlier run go in too, so that the journal
    // always holds the whole pending text.
    m_journal = std::make_unique<LogJournal>();
    if (!m_journal->Open(m_journalBeside) || !m_journal->Append(m_text))
        GiveUpJournalLocked();
}

std::string PendingLog::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

void PendingLog::DropFront(std::size_t byteCount)
{
    std::lock_guard lock(m_mutex);
    m_text.erase(0, std::min(byteCount, m_text.size()));
    SyncJournalLocked();
}

void PendingLog::Clear()
{
    std::lock_guard lock(m_mutex);
    m_text.clear();
    SyncJournalLocked();
}

bool PendingLog::Empty() const
{
    std::lock_guard lock(m_mutex);
    return m_text.empty();
}

void PendingLog::KeepJournalBeside(const std::string& logPath)
{
    std::lock_guard lock(m_mutex);
    m_journalBeside = logPath;
    m_journalFailed = false;
}

void PendingLog::SetCanceledLine(std::function<std::string()> canceledLine)
{
    std::lock_guard lock(m_mutex);
    m_canceledLine = std::move(canceledLine);
}

std::function<std::string()> PendingLog::CanceledLine() const
{
    std::lock_guard lock(m_mutex);
    return m_canceledLine;
}

std::string PendingLog::JournalPathForTesting() const
{
    std::lock_guard lock(m_mutex);
    return m_journal ? m_journal->Path() : std::string();
}

void PendingLog::SyncJournalLocked()
{
    if (!m_journal)
        return;
    // What went to the log file must not come back from the journal after
    // a kill; an empty journal is not kept at all.
    if (m_text.empty())
        CloseJournalLocked();
    else if (!m_journal->Replace(m_text))
        GiveUpJournalLocked();
}

void PendingLog::CloseJournalLocked()
{
    if (m_journal)
        m_journal->Remove();
    m_journal.reset();
}

void PendingLog::GiveUpJournalLocked()
{
    // A journal that no longer holds the pending text would bring back
    // wrong lines after a kill; tries stop until the next run.
    CloseJournalLocked();
    m_journalFailed = true;
}
