/*
 * Turns a camera's settings reply into a camera object: the reply is parsed into a map, its model
 * entry is checked, and the map is handed to the new camera.
 */
#include "core/camera/CameraFactory.h"

#include "core/camera/SettingsQuery.h"

namespace {

// The settings entry that names the camera's model.
constexpr const char* kModelSetting = "Valra00";

}  // namespace

std::unique_ptr<ICameraServerMU> CCameraFactory::CreateCamera(std::string_view settingsReply)
{
    auto settings = std::make_unique<SettingsMap>();
    SettingsQuery::ParseSettings(*settings, settingsReply);
    const auto model = settings->find(kModelSetting);
    // A reply without the model entry counts as unsupported: null, and no camera is made.
    if (model == settings->end() || !IsSupportedModel(model->second))
        return nullptr;

    auto camera = std::make_unique<CQNCameraMU>(std::move(settings));
    if (!camera->Initialize())
        return nullptr;
    return camera;
}
