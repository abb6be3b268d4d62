// The settings reply as the run meets it: the status-line check, the parse
// into a map and the model check.
#include "core/camera/SettingsQuery.h"
#include "core/camera/SupportedModels.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);

    const AdminCode status = SettingsQuery::CheckStatusOf(reply);
    if (status != AdminCode::Ok && status != AdminCode::BadStatusLine && status != AdminCode::StatusDigit1 &&
        status != AdminCode::StatusDigit2)
        std::abort();

    SettingsMap map;
    SettingsQuery::ParseSettings(map, reply);
    // The scan always ends with the empty name.
    const auto empty = map.find("");
    if (empty == map.end() || !empty->second.empty())
        std::abort();
    for (const auto& [name, value] : map) {
        if (name.size() + value.size() > size)
            std::abort();
    }

    if (IsSupportedCamera(map) && !IsSupportedModel(map.at(kModelSetting)))
        std::abort();
    return 0;
}
