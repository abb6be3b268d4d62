#pragma once

#include "core/camera/CameraEntry.h"

#include <ostream>
#include <string>
#include <vector>

class StringTable;

// Where a camera of the run came from.
struct CameraSource
{
    std::string file;  // as given with --cameras
    int row = 0;       // 1-based position among the file's cameras
    int line = 0;      // 1-based line of the file
    std::string text;  // the line as written, without its line end
};

// The cameras of every file of a run, in the order of the files and their
// lines; sources[k] tells where entries[k] came from.
struct CameraSet
{
    std::vector<CameraEntry> entries;
    std::vector<CameraSource> sources;
};

// Reads and checks each file with the desktop import's rules (all or
// nothing), in the order given. The 64-camera limit is the desktop list's
// and does not apply: a file of failed cameras gathered from several full
// files must be read back whole. False after printing the
// first refusal: then no camera of any file is taken. With more than one
// file the message starts with the file's name.
[[nodiscard]] bool LoadCameraFiles(const std::vector<std::string>& paths, const StringTable& strings,
                                   CameraSet& cameras, std::ostream& err);
