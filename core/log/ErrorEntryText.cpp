#include "core/log/ErrorEntryText.h"

#include "core/log/LogCodes.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

std::optional<std::string> ErrorEntryText(LogCode code, const StringTable& strings)
{
    switch (code) {
    case LogCode::kNotSupported:
        return strings.Get(Ids::kCameraNotSupported);
    case LogCode::kConnectFailed:
    case LogCode::kConnectFailedAlt:
        return strings.Get(Ids::kFailedToConnect);
    case LogCode::kAuthFailed:
        return strings.Get(Ids::kAuthenticationFailed);
    case LogCode::kControlFailed:
        // Shown as it stands: nothing is ever put in for "[%1]".
        return strings.Get(Ids::kCameraControlFailed);
    default:
        return std::nullopt;
    }
}
