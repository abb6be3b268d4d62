#pragma once

#include "cli/CameraSet.h"

#include <string>
#include <vector>

// The file of the cameras that got an error entry: a camera
// specification file (the marker line, then each camera's line as it was
// given, passwords included) that a later run takes with --cameras to retry
// just those.
//
// Opened before the run, so that a folder that cannot take it refuses the
// run before any camera is contacted; written when the run is over, into a
// temporary file of the same folder that then replaces the target in one
// rename: a reader sees the old file or the new one, never a part. Mode 0600
// because the lines carry passwords.
// The file's text: the marker line, then the cameras' lines as given.
[[nodiscard]] std::string FailedCamerasText(const std::vector<const CameraSource*>& failed);

class FailedCamerasFile
{
public:
    explicit FailedCamerasFile(std::string path) : m_path(std::move(path)) {}
    ~FailedCamerasFile();
    FailedCamerasFile(const FailedCamerasFile&) = delete;
    FailedCamerasFile& operator=(const FailedCamerasFile&) = delete;

    // Creates the temporary file. False with the reason in error.
    [[nodiscard]] bool Prepare(std::string& error);

    // Writes the lines of the failed cameras and renames the temporary file
    // over the target. False with the reason in error; the target is then
    // removed, so that no older list is taken for this run's.
    [[nodiscard]] bool Commit(const std::vector<const CameraSource*>& failed, std::string& error);

private:
    void Discard();
    // Removes the target after a failed write; adds to error if it stays.
    void RemoveTarget(std::string& error);

    std::string m_path;
    std::string m_tempPath;
#ifndef _WIN32
    int m_fd = -1;
#endif
};
