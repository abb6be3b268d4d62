#include "core/camera/CardReply.h"

#include "core/camera/DecimalField.h"

namespace {

// The reply of a mount or unmount starts with one byte the camera always
// puts before its result code; the information reply starts with five.
constexpr std::size_t kControlResultOffset = 1;
constexpr std::size_t kInformationResultOffset = 5;

// A field value starts after the four letters of its name and one separator.
constexpr std::size_t kFieldValueOffset = 5;

// A "sddr" line of the name, its separator and the single digit 1, ended by
// LF alone, puts that LF 6 bytes after the name; such a line flags every
// recording mode. Ended by CR LF the LF lies 7 bytes after the name.
constexpr std::size_t kAllModesLineBreakLimit = 7;
constexpr int32_t kAllRecordingModes = 11111;

// The value of the first occurrence of name anywhere in body. A field the
// camera left out reads as 0, the value a camera reports for an empty or
// absent card, and the request still counts as answered: the camera did
// answer, and the caller shows what it sent.
int32_t FieldValue(std::string_view body, std::string_view name, std::size_t* namePos)
{
    const std::size_t pos = body.find(name);
    if (namePos)
        *namePos = pos;
    if (pos == std::string_view::npos)
        return 0;
    return ReadDecimalFieldAt(body, pos + kFieldValueOffset);
}

}  // namespace

CardResult ParseCardControlReply(std::string_view body)
{
    return CardResult{ReadDecimalFieldAt(body, kControlResultOffset)};
}

CardInformation ParseCardInformationReply(std::string_view body)
{
    CardInformation info;
    info.state = CardState{ReadDecimalFieldAt(body, kInformationResultOffset)};
    info.capacity = FieldValue(body, "sdcc", nullptr);
    info.used = FieldValue(body, "sduc", nullptr);

    std::size_t modesPos = std::string_view::npos;
    info.recordingModes = FieldValue(body, "sddr", &modesPos);
    if (modesPos != std::string_view::npos && info.recordingModes == 1) {
        const std::size_t lineFeed = body.find('\n', modesPos);
        if (lineFeed == std::string_view::npos || lineFeed - modesPos < kAllModesLineBreakLimit)
            info.recordingModes = kAllRecordingModes;
    }

    info.cardAccess = FieldValue(body, "sdac", nullptr);
    if (info.cardAccess == 1)
        info.recordingModes = kAllRecordingModes;
    return info;
}
