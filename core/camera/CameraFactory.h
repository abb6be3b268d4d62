#pragma once

#include "core/camera/CameraServer.h"

#include <memory>
#include <string_view>

class ICameraFactory
{
public:
    virtual ~ICameraFactory() = default;
    // A camera object for a supported model, or null. The caller owns it.
    virtual std::unique_ptr<ICameraServerMU> CreateCamera(std::string_view settingsReply) = 0;
};

// Makes camera objects for the 34 supported models only. Stateless: one
// factory serves any number of cameras.
class CCameraFactory : public ICameraFactory
{
public:
    std::unique_ptr<ICameraServerMU> CreateCamera(std::string_view settingsReply) override;
};

// 1 when the name is one of the supported models, byte for byte; else 0.
int IsSupportedModel(std::string_view modelName);
