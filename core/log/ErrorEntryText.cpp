/*
 * Maps a log code to the string-table text of its error entry, and gives nothing for a code that
 * has no such text.
 */
#include "core/log/ErrorEntryText.h"

#include "core/log/LogCodes.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

std::optional<std::string> ErrorEntryText(LogCode code, const StringTable& strings)
{
    switch (code) {
    case LogCode::NotSupported:
        return strings.Get(Ids::kCameraNotSupported);
    case LogCode::ConnectFailed:
    // Codes 301 and 320 share one text, so both read the same in the log.
    case LogCode::ConnectFailedAlt:
        return strings.Get(Ids::kFailedToConnect);
    case LogCode::AuthFailed:
        return strings.Get(Ids::kAuthenticationFailed);
    case LogCode::ControlFailed:
        // Shown as it stands: nothing is ever put in for "[%1]".
        return strings.Get(Ids::kCameraControlFailed);
    default:
        return std::nullopt;
    }
}
