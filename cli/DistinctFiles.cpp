#include "cli/DistinctFiles.h"

#include <filesystem>
#include <system_error>

namespace {

// The paths are UTF-8; a plain std::string would be read in the ANSI code
// page on Windows.
std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

bool SamePathOfNewFiles(const std::string& a, const std::string& b)
{
    // weakly_canonical resolves the part of the path that exists (a linked
    // folder, "..") and tidies the rest, so two spellings of one new file
    // meet. On Windows a path that is no UTF-8 cannot become a path object
    // at all, and the library throws rather than say so.
    try {
        std::error_code failed;
        const std::filesystem::path first =
            std::filesystem::weakly_canonical(std::filesystem::absolute(PathOf(a), failed), failed);
        if (failed)
            return a == b;
        const std::filesystem::path second =
            std::filesystem::weakly_canonical(std::filesystem::absolute(PathOf(b), failed), failed);
        if (failed)
            return a == b;
        return first == second;
    } catch (const std::filesystem::filesystem_error&) {
        return a == b;
    }
}

bool FindSameFile(const std::vector<RunFile>& files, std::size_t& first, std::size_t& second)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            if (SameFile(files[i].path, files[j].path)) {
                first = i;
                second = j;
                return true;
            }
        }
    }
    return false;
}
