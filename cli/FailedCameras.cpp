#include "cli/FailedCameras.h"

#include "core/list/CameraFile.h"

std::string FailedCamerasText(const std::vector<const CameraSource*>& failed)
{
    std::string text(kCameraFileMarker);
    text += '\n';
    for (const CameraSource* source : failed)
        text += source->text + '\n';
    return text;
}
