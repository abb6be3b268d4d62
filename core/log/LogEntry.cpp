#include "core/log/LogEntry.h"

#include "core/log/LogCodes.h"
#include "core/log/VisibleText.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

#include <cstdio>

namespace {

// snprintf only ever sees our own numbers, never outside text.
std::string FormatCode(LogCode code)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", static_cast<int>(code));
    return buffer;
}

std::string FormatTime(const fenrow::platform::LocalTime& time)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return buffer;
}

// Capacities arrive in KiB and are shown in MiB, remainder dropped. A zero on
// either side means the camera gave no figure, so no count is shown.
std::string FormatCapacity(int32_t usedKiB, int32_t totalKiB)
{
    if (usedKiB == 0 || totalKiB == 0)
        return "-";
    return std::to_string(usedKiB / 1024) + " / " + std::to_string(totalKiB / 1024);
}

std::string ModeText(int32_t digit, const StringTable& strings)
{
    return strings.Get(digit != 0 ? Ids::kCannotSave : Ids::kCanSave);
}

}  // namespace

LogRow FormatLogRow(const LogEntry& entry, const fenrow::platform::LocalTime& time, const StringTable& strings)
{
    LogRow row;
    row.icon = entry.icon;
    row.code = entry.code;
    row.codeText = FormatCode(entry.code);
    row.timeText = FormatTime(time);
    row.host = entry.host;
    row.message = entry.message;

    if (entry.code == LogCode::Mounted) {
        const int32_t v = entry.recordingModes;
        row.details[0] = FormatCapacity(entry.usedCapacity, entry.totalCapacity);
        // The ten-thousands place is not reduced to one digit: any larger
        // value still reads as "Cannot Save" for Stream.
        row.details[1] = ModeText(v / 10000, strings);
        row.details[2] = ModeText((v / 1000) % 10, strings);
        row.details[3] = ModeText((v / 100) % 10, strings);
        row.details[4] = ModeText((v / 10) % 10, strings);
        row.details[5] = ModeText(v % 10, strings);
    } else if (entry.code == LogCode::NotMounted || entry.code == LogCode::NoCard) {
        row.details.fill("-");
    }
    return row;
}

std::string FormatLogLine(const LogRow& row)
{
    // The host is written as the camera file gave it; only our own texts
    // are turned into the system's code page.
    const std::string messageAndCode =
        fenrow::platform::ToSystemCodePage(row.message) + "(" + FormatCode(row.code) + ")";
    std::string line = row.timeText;
    // Only the start and completion lines take the three tabs. The cancel
    // line (003) takes the general shape on purpose and, with its empty host
    // name, carries two.
    if (row.code == LogCode::Started || row.code == LogCode::Completed) {
        line += "\t\t\t" + messageAndCode;
    } else {
        // A host name never forges a line or a field of the file; a host
        // that can be reached has no control bytes, so none of them changes.
        line += "\t" + VisibleText(row.host) + "\t" + messageAndCode;
        // Codes 6 and 7 show "-" in the row's details but write none of
        // them: only a mounted card's line carries detail fields.
        if (row.code == LogCode::Mounted) {
            for (const std::string& detail : row.details)
                line += "\t" + fenrow::platform::ToSystemCodePage(detail);
        }
    }
    line += "\r\n";
    return line;
}

bool IsRunEndLine(std::string_view line)
{
    if (line.ends_with("\r\n"))
        line.remove_suffix(2);
    // The code closes the message, and the end lines carry no details
    // behind it.
    for (const LogCode code : {LogCode::Completed, LogCode::Canceled}) {
        if (line.ends_with("(" + FormatCode(code) + ")"))
            return true;
    }
    return false;
}
