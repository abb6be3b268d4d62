#include "core/log/OperationLog.h"

#include "core/platform/Platform.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

namespace {

// The codes these builders write; the full vocabulary lives with the run.
constexpr int kStarted = 1;
constexpr int kCompleted = 2;
constexpr int kCanceled = 3;
constexpr int kMounted = 5;
constexpr int kNotMounted = 6;
constexpr int kNoCard = 7;
constexpr int kUnmounted = 8;
constexpr int kMountDone = 9;
constexpr int kControlFailed = 403;
constexpr int kCardInUse = 415;
constexpr int kCardMissing = 416;

constexpr int kResultCardInUse = 102;
constexpr int kResultNoCard = 103;
constexpr int kCardStateMounted = 2;
constexpr int kCardStateNotMounted = 1;
constexpr int kOperationUnmount = 0;
constexpr int kOperationMount = 1;

LogEntry MakeEntry(int32_t icon, int32_t code, const std::string& host, std::string message)
{
    LogEntry entry;
    entry.icon = icon;
    entry.code = code;
    entry.host = host;
    entry.message = std::move(message);
    return entry;
}

}  // namespace

COperationLog::COperationLog(const StringTable& strings, const IResultMessageSource& messages, ILogView& view)
    : m_strings(strings), m_messages(messages), m_view(view)
{
}

void COperationLog::AddRunEntry(int code, const std::string& host)
{
    std::string message;
    switch (code) {
    case kStarted:
        message = m_strings.Get(Ids::kProcessingStarted);
        break;
    case kCompleted:
        message = m_strings.Get(Ids::kProcessingCompleted);
        break;
    case kCanceled:
        message = m_strings.Get(Ids::kProcessingCanceled);
        break;
    default:
        m_messages.GetResultMessage(code, message);
        break;
    }
    AddEntry(MakeEntry(LogIcon::kInformation, code, host, std::move(message)));
}

void COperationLog::AddErrorEntry(int code, const std::string& host)
{
    std::string message;
    m_messages.GetResultMessage(code, message);
    AddEntry(MakeEntry(LogIcon::kError, code, host, std::move(message)));
}

void COperationLog::AddCardSuccessEntry(const std::string& host, int operation)
{
    if (operation == kOperationUnmount)
        AddEntry(MakeEntry(LogIcon::kInformation, kUnmounted, host, m_strings.Get(Ids::kUnmountSucceeded)));
    else
        AddEntry(MakeEntry(LogIcon::kInformation, kMountDone, host, m_strings.Get(Ids::kMountSucceeded)));
}

void COperationLog::AddCardFailureEntry(int cameraResult, const std::string& host, int operation)
{
    if (cameraResult == kResultCardInUse) {
        AddEntry(MakeEntry(LogIcon::kError, kCardInUse, host, m_strings.Get(Ids::kCardInUse)));
        return;
    }
    if (cameraResult == kResultNoCard) {
        AddEntry(MakeEntry(LogIcon::kError, kCardMissing, host, m_strings.Get(Ids::kCardNotInserted)));
        return;
    }
    const int textId = operation == kOperationUnmount ? Ids::kUnmountFailed
                       : operation == kOperationMount ? Ids::kMountFailed
                                                      : Ids::kInformationFailed;
    AddEntry(MakeEntry(LogIcon::kError, kControlFailed, host, m_strings.Get(textId)));
}

void COperationLog::AddCardInfoEntry(const std::string& host, int cardState, int totalCapacity, int usedCapacity,
                                     int recordingModes)
{
    if (cardState == kCardStateMounted) {
        LogEntry entry = MakeEntry(LogIcon::kInformation, kMounted, host, m_strings.Get(Ids::kMounted));
        entry.totalCapacity = totalCapacity;
        entry.usedCapacity = usedCapacity;
        entry.recordingModes = recordingModes;
        AddEntry(entry);
    } else if (cardState == kCardStateNotMounted) {
        AddEntry(MakeEntry(LogIcon::kInformation, kNotMounted, host, m_strings.Get(Ids::kNotMounted)));
    } else {
        AddEntry(MakeEntry(LogIcon::kInformation, kNoCard, host, m_strings.Get(Ids::kCardNotInserted)));
    }
}

void COperationLog::AddEntry(const LogEntry& entry)
{
    const LogRow row = FormatLogRow(entry, fenrow::platform::Now(), m_strings);
    m_view.AddRow(row);
    m_strPendingLog.Append(FormatLogLine(row));
}

void COperationLog::SetCounter(int position, int count)
{
    m_view.SetCounter(std::to_string(position) + " / " + std::to_string(count));
}

void COperationLog::ResetForRun()
{
    // Only the rows go; unwritten lines of earlier runs stay pending.
    m_view.ResetForRun();
}
