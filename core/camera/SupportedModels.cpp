#include "core/camera/SupportedModels.h"

#include <array>

namespace {

// The camera families the card operations are known to work with. Fixed in
// the program: nothing adds to it or reads it from a file.
// clang-format off
constexpr std::array<std::string_view, 34> kSupportedModels = {
    "OCL-D110",
    "OCL-D120",
    "OCL-D210",
    "OCL-D220",
    "OCL-D310",
    "OCL-D320",
    "OCL-B110",
    "OCL-B120",
    "OCL-B210",
    "OCL-B220",
    "OCL-B310",
    "OCL-U110",
    "OCL-U120",
    "OCL-U210",
    "OCL-U220",
    "OCL-U310",
    "OCL-U320",
    "OCL-P110",
    "OCL-P210",
    "OCL-P310",
    "OCL-P410",
    "OCL-F110",
    "OCL-F120",
    "OCL-F210",
    "OCL-F310",
    "OCL-M210",
    "OCL-M220",
    "OCL-M410",
    "OCL-M420",
    "OCL-K110",
    "OCL-K120",
    "OCL-K210",
    "OCL-K220",
    "OCL-K310",
};
// clang-format on

}  // namespace

int IsSupportedModel(std::string_view modelName)
{
    for (std::string_view model : kSupportedModels) {
        if (model == modelName)
            return 1;
    }
    return 0;
}

bool IsSupportedCamera(const SettingsMap& settings)
{
    const auto model = settings.find(kModelSetting);
    return model != settings.end() && IsSupportedModel(model->second);
}
