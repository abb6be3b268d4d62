#pragma once

#include "core/camera/Settings.h"

#include <string_view>

// 1 when the name is one of the supported models, byte for byte; else 0.
[[nodiscard]] int IsSupportedModel(std::string_view modelName);

// The settings entry that names the camera's model.
inline constexpr char kModelSetting[] = "Valra00";

// True when a camera's settings name a supported model in their "Valra00"
// entry; only such a camera is sent card requests.
[[nodiscard]] bool IsSupportedCamera(const SettingsMap& settings);
