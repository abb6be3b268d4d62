/*
 * Builds the plain-text bodies the simulated camera sends, as name=value lines ended by CRLF or,
 * with lfOnly, by LF, and changes the card state on a mount or unmount request; that state is the
 * caller's, passed by reference.
 */
#include "tools/camsim/CameraReplies.h"

namespace camsim::detail {

std::string SettingsBody(const CameraConfig& camera)
{
    const char* eol = camera.lfOnly ? "\n" : "\r\n";
    // Only the last digit of settingsStatus is sent: 12 gives Status=2.
    std::string body = "Status=" + std::to_string(camera.settingsStatus % 10) + eol;
    auto line = [&](const char* name, const std::string& value) {
        body += name;
        body += '=';
        body += value;
        body += eol;
    };
    // A handful of the settings a camera lists besides its model, so that the
    // client's parser meets more than the one line it looks for.
    line("Valra00", camera.model);
    line("Valra01", "2.41");
    line("Camnm00", camera.name);
    line("Netip00", camera.address);
    line("Netpt00", std::to_string(camera.port));
    line("Admac00", camera.account);
    line("Imgrs00", "1280x720");
    line("Sdsup00", "1");
    return body;
}

std::string InfoBody(const CameraConfig& camera, int cardState)
{
    const char* eol = camera.lfOnly ? "\n" : "\r\n";
    // Capacity and used space are reported only for an inserted or mounted card, else 0.
    const bool present = cardState == CardState::kInserted || cardState == CardState::kMounted;
    std::string body;
    body += "sdst=" + std::to_string(cardState) + eol;
    body += "sdcc=" + std::to_string(present ? camera.capacityKiB : 0) + eol;
    body += "sduc=" + std::to_string(present ? camera.usedKiB : 0) + eol;
    body += "sddr=" + camera.recordingModes + eol;
    body += "sdac=" + std::to_string(camera.cardAccess) + eol;
    return body;
}

std::string ControlBody(int resultCode, bool lfOnly)
{
    // Result code 3 gives R3 followed by the line end.
    return "R" + std::to_string(resultCode) + (lfOnly ? "\n" : "\r\n");
}

int ApplyCardControl(const CameraConfig& camera, int& cardState, bool mount)
{
    // An override wins before any check and leaves cardState as it was.
    if (camera.mountResultOverride >= 0)
        return camera.mountResultOverride;
    if (cardState != CardState::kInserted && cardState != CardState::kMounted)
        return kResultNoCard;
    if (camera.cardInUse)
        return kResultCardInUse;
    // Mounting a mounted card or unmounting an inserted one also succeeds.
    cardState = mount ? CardState::kMounted : CardState::kInserted;
    return kResultDone;
}

}  // namespace camsim::detail
