#pragma once

#include "core/camera/CameraServer.h"

#include <memory>
#include <string_view>

class ICameraFactory
{
public:
    virtual ~ICameraFactory() = default;
    // A camera object for a supported model, or null. The caller owns it.
    [[nodiscard]] virtual std::unique_ptr<ICameraServerMU> CreateCamera(std::string_view settingsReply) = 0;
};

// Makes camera objects for the 34 supported models only. Stateless: one
// factory serves any number of cameras.
class CCameraFactory : public ICameraFactory
{
public:
    [[nodiscard]] std::unique_ptr<ICameraServerMU> CreateCamera(std::string_view settingsReply) override;
};

// 1 when the name is one of the supported models, byte for byte; else 0.
[[nodiscard]] int IsSupportedModel(std::string_view modelName);
