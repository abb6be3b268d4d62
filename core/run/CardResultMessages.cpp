/*
 * Fills a result message for a few card-tool error codes from the string table passed to the
 * constructor, which is held by reference and must outlive this object.
 */
#include "core/run/CardResultMessages.h"

#include "core/log/LogCodes.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"

void CardResultMessages::GetResultMessage(int code, std::string& text) const
{
    switch (code) {
    case LogCode::kNotSupported:
        text = m_strings.Get(Ids::kCameraNotSupported);
        break;
    case LogCode::kConnectFailed:
    // Both connection-failure codes show the same text.
    case LogCode::kConnectFailedAlt:
        text = m_strings.Get(Ids::kFailedToConnect);
        break;
    case LogCode::kAuthFailed:
        text = m_strings.Get(Ids::kAuthenticationFailed);
        break;
    case LogCode::kControlFailed:
        // Shown as it stands: nothing is ever put in for "[%1]".
        text = m_strings.Get(Ids::kCameraControlFailed);
        break;
    default:
        break;
    }
}
