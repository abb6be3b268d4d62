// The card-control replies, exactly as long as the camera sent them: the
// parsers must stay inside the bytes (AddressSanitizer watches the edge of
// libFuzzer's copy) and never overflow a number (UndefinedBehaviorSanitizer).
#include "core/camera/CardReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    (void)ParseCardControlReply(body);  // only how it reads body is under test

    const CardInformation info = ParseCardInformationReply(body);
    if (info.cardAccess == 1 && info.recordingModes != 11111)
        std::abort();
    return 0;
}
