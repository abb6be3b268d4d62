/*
 * Two existing paths are one file when stat, following links, reports the same device and inode;
 * exactly one existing means different; neither compares resolved paths.
 */
#include "cli/DistinctFiles.h"

#include <sys/stat.h>

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    const bool firstExists = ::stat(a.c_str(), &first) == 0;
    const bool secondExists = ::stat(b.c_str(), &second) == 0;
    if (firstExists && secondExists)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (firstExists || secondExists)
        return false;
    return SamePathOfNewFiles(a, b);
}
