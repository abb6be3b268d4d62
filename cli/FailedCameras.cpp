/*
 * Writes the retry list through a ReplacingFile: the marker line, then each failed camera's line
 * as given, replacing the target in one step.
 */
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

// 0600: the lines carry passwords.
FailedCamerasFile::FailedCamerasFile(std::string path) : m_file(std::move(path), 0600) {}

bool FailedCamerasFile::Commit(const std::vector<const CameraSource*>& failed, std::string& error)
{
    if (m_file.Commit(FailedCamerasText(failed), error))
        return true;
    // A failed write also removes the target, so no list from an older run is left.
    m_file.RemoveTarget(error);
    return false;
}
