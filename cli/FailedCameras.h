#pragma once

#include "cli/CameraSet.h"
#include "cli/ReplacingFile.h"

#include <string>
#include <vector>

// The file's text: the marker line, then the cameras' lines as given.
[[nodiscard]] std::string FailedCamerasText(const std::vector<const CameraSource*>& failed);

// The file of the cameras that got an error entry: a camera
// specification file (the marker line, then each camera's line as it was
// given, passwords included) that a later run takes with --cameras to retry
// just those.
//
// Prepared before the run, so that a folder that cannot take it refuses the
// run before any camera is contacted; written when the run is over and
// replacing the target in one rename, with mode 0600 because the lines
// carry passwords.
class FailedCamerasFile
{
public:
    explicit FailedCamerasFile(std::string path);

    // Creates the temporary file. False with the reason in error.
    [[nodiscard]] bool Prepare(std::string& error) { return m_file.Prepare(error); }

    // Writes the lines of the failed cameras and renames the temporary file
    // over the target. False with the reason in error; the target is then
    // removed, so that no older list is taken for this run's.
    [[nodiscard]] bool Commit(const std::vector<const CameraSource*>& failed, std::string& error);

private:
    ReplacingFile m_file;
};
