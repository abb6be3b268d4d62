/*
 * Builds the log entries of a run from codes and camera results, choosing each entry's icon and
 * text from the string table, and hands each to AddEntry. AddEntry stamps the entry with the
 * current time, shows the row through the view and appends the same row, formatted as a line, to
 * the pending log. ResetForRun binds the run's thread check, which AddEntry and SetCounter then
 * check, so it must come first on the run's thread. The constructor gives the pending log the
 * builder of the canceled line that ends a recovered journal.
 */
#include "core/log/OperationLog.h"

#include "core/camera/CardCodes.h"
#include "core/camera/Operations.h"
#include "core/log/ErrorEntryText.h"
#include "core/log/LogCodes.h"
#include "core/platform/Platform.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

namespace {

// Fields not set here, such as the capacities, keep their defaults; only the card information
// entry fills them.
LogEntry MakeEntry(int32_t icon, LogCode code, const std::string& host, std::string message)
{
    LogEntry entry;
    entry.icon = icon;
    entry.code = code;
    entry.host = host;
    entry.message = std::move(message);
    return entry;
}

}  // namespace

OperationLog::OperationLog(const StringTable& strings, LogView& view) : m_strings(strings), m_view(view)
{
    // A killed run's journal ends as a stopped run does, with the language
    // and time of the run that recovers it.
    m_pendingLog.SetCanceledLine([&strings] {
        return FormatLogLine(FormatLogRow(RunEntry(LogCode::Canceled, "", strings), fenrow::platform::Now(), strings));
    });
}

LogEntry OperationLog::RunEntry(LogCode code, const std::string& host, const StringTable& strings)
{
    std::string message;
    switch (code) {
    case LogCode::Started:
        message = strings.Get(Ids::kProcessingStarted);
        break;
    case LogCode::Completed:
        message = strings.Get(Ids::kProcessingCompleted);
        break;
    case LogCode::Canceled:
        message = strings.Get(Ids::kProcessingCanceled);
        break;
    // Any other code takes its error text, or an empty message when ErrorEntryText has none for
    // it.
    default:
        message = ErrorEntryText(code, strings).value_or("");
        break;
    }
    return MakeEntry(LogIcon::kInformation, code, host, std::move(message));
}

void OperationLog::AddRunEntry(LogCode code, const std::string& host)
{
    AddEntry(RunEntry(code, host, m_strings));
}

void OperationLog::AddErrorEntry(LogCode code, const std::string& host)
{
    AddEntry(MakeEntry(LogIcon::kError, code, host, ErrorEntryText(code, m_strings).value_or("")));
}

void OperationLog::AddCardSuccessEntry(const std::string& host, Operation operation)
{
    const OperationRow& row = RowOf(operation);
    AddEntry(MakeEntry(LogIcon::kInformation, row.doneCode, host, m_strings.Get(row.doneTextId)));
}

void OperationLog::AddCardFailureEntry(CardResult cameraResult, const std::string& host, Operation operation)
{
    // Only a card in use and a missing card have codes of their own; every other camera result is
    // logged as ControlFailed with the operation's failure text.
    if (cameraResult == CardResult::CardInUse) {
        AddEntry(MakeEntry(LogIcon::kError, LogCode::CardInUse, host, m_strings.Get(Ids::kCardInUse)));
        return;
    }
    if (cameraResult == CardResult::NoCard) {
        AddEntry(MakeEntry(LogIcon::kError, LogCode::CardMissing, host, m_strings.Get(Ids::kCardNotInserted)));
        return;
    }
    AddEntry(MakeEntry(LogIcon::kError, LogCode::ControlFailed, host, m_strings.Get(RowOf(operation).failedTextId)));
}

void OperationLog::AddCardInfoEntry(const std::string& host, CardState cardState, int totalCapacity, int usedCapacity,
                                    int recordingModes)
{
    if (cardState == CardState::Mounted) {
        LogEntry entry = MakeEntry(LogIcon::kInformation, LogCode::Mounted, host, m_strings.Get(Ids::kMounted));
        entry.totalCapacity = totalCapacity;
        entry.usedCapacity = usedCapacity;
        entry.recordingModes = recordingModes;
        AddEntry(entry);
    } else if (cardState == CardState::NotMounted) {
        AddEntry(MakeEntry(LogIcon::kInformation, LogCode::NotMounted, host, m_strings.Get(Ids::kNotMounted)));
    } else {
        // Any other state, an unknown one included, reads as "no card": the
        // information request has no failure entry of its own.
        AddEntry(MakeEntry(LogIcon::kInformation, LogCode::NoCard, host, m_strings.Get(Ids::kCardNotInserted)));
    }
}

void OperationLog::AddEntry(const LogEntry& entry)
{
    m_runThread.Check();
    // The row is formatted once, so the view and the log file get the same text and time.
    const LogRow row = FormatLogRow(entry, fenrow::platform::Now(), m_strings);
    m_view.AddRow(row);
    m_pendingLog.Append(FormatLogLine(row));
}

void OperationLog::SetCounter(int position, int count)
{
    m_runThread.Check();
    // Position 3 of 10 cameras shows "3 / 10".
    m_view.SetCounter(std::to_string(position) + " / " + std::to_string(count));
}

void OperationLog::ResetForRun()
{
    // Bound before the view is reset, so every later entry of this run must come from the thread
    // calling this.
    m_runThread.Bind();
    // Only the rows go; unwritten lines of earlier runs stay pending.
    m_view.ResetForRun();
}
