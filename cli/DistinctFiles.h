#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The files one run reads and writes: the camera files, the log file and
// the file of failed cameras. Two of them that are one file would have the
// run destroy what it reads (a log replaced by a camera file, a camera file
// appended to as a log), so a run whose files are not all different is
// refused before it starts.

struct RunFile
{
    std::string option;  // "--cameras", "--log", "--failed-cameras"
    std::string path;
};

// True when a and b name one file: the same file (device and inode, or
// volume and file index) when both exist, the same path, once made absolute
// and its links resolved, when neither does yet.
[[nodiscard]] bool SameFile(const std::string& a, const std::string& b);

// The first two of files that name one file, as indexes; false when all
// differ.
[[nodiscard]] bool FindSameFile(const std::vector<RunFile>& files, std::size_t& first, std::size_t& second);

// The same path for both when neither exists yet; used by SameFile.
[[nodiscard]] bool SamePathOfNewFiles(const std::string& a, const std::string& b);
