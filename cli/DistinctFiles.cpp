#include "cli/DistinctFiles.h"

#include <filesystem>
#include <system_error>

bool SamePathOfNewFiles(const std::string& a, const std::string& b)
{
    // weakly_canonical resolves the part of the path that exists (a linked
    // folder, "..") and tidies the rest, so two spellings of one new file
    // meet.
    std::error_code failed;
    const std::filesystem::path first = std::filesystem::weakly_canonical(std::filesystem::absolute(a, failed), failed);
    if (failed)
        return a == b;
    const std::filesystem::path second =
        std::filesystem::weakly_canonical(std::filesystem::absolute(b, failed), failed);
    if (failed)
        return a == b;
    return first == second;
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
