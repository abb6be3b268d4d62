/*
 * Finds, removes and names the files that HeldFile works on, the same way on every system.
 * FilesStartingWith lists the regular files with a given prefix, oldest first.
 * RemoveAbandonedFiles tries TakeAbandoned on each of them, so only files that no live writer
 * holds are removed. The path helpers split and join with the system's separators, and
 * RandomNameSuffix supplies the six characters that CreateNew appends to a prefix.
 */
#include "core/platform/HeldFile.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>
#include <utility>

namespace fenrow::platform {

namespace {

#ifdef _WIN32
constexpr char kSeparators[] = "\\/";
constexpr char kSeparator[] = "\\";
#else
constexpr char kSeparators[] = "/";
constexpr char kSeparator[] = "/";
#endif

std::filesystem::path PathOf(const std::string& utf8)
{
    // Built from a u8string, so the bytes are read as UTF-8 and not in the narrow system encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> found;
    std::error_code failed;
    std::filesystem::directory_iterator entries(PathOf(folder), failed);
    // The first error from the iterator ends the loop; the files found up to then are still
    // returned.
    for (; !failed && entries != std::filesystem::directory_iterator(); entries.increment(failed)) {
        const std::string name = Utf8Of(entries->path().filename());
        std::error_code unreadable;
        // Compares the first prefix.size() characters. A name shorter than the prefix never
        // matches, and an empty prefix matches every name.
        if (name.compare(0, prefix.size(), prefix) != 0 || !entries->is_regular_file(unreadable))
            continue;
        // The error_code overload gives file_time_type::min() for a time that cannot be read, so
        // such a file sorts first.
        found.emplace_back(entries->last_write_time(unreadable), JoinPath(folder, name));
    }
    // The pairs sort by time, and by path where times are equal.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& file : found)
        paths.push_back(std::move(file.second));
    return paths;
}

void RemoveAbandonedFiles(const std::string& folder, const std::string& prefix)
{
    for (const std::string& path : FilesStartingWith(folder, prefix)) {
        HeldFile file;
        // A file still locked by its writer, or already gone, fails TakeAbandoned and is left
        // alone.
        if (file.TakeAbandoned(path))
            file.Remove();
    }
}

std::string FolderOfPath(const std::string& path)
{
    const auto separator = path.find_last_of(kSeparators);
    if (separator == std::string::npos)
        return ".";
    // "a/b" gives "a", "/b" gives "/", and "b" gives ".".
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

std::string FileNameOfPath(const std::string& path)
{
    const auto separator = path.find_last_of(kSeparators);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // A folder that already ends in a separator gets none added: "logs/" and "a" give "logs/a".
    if (!folder.empty() && std::string_view(kSeparators).find(folder.back()) != std::string_view::npos)
        return folder + name;
    return folder + kSeparator + name;
}

std::string RandomNameSuffix()
{
    static std::mutex mutex;
    // One generator serves the whole process and is seeded once; the mutex lets threads share it.
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::lock_guard lock(mutex);
    // sizeof counts the terminator, so 63 - 2 = 61 is the index of the last of the 62 letters and
    // digits.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix(6, 'x');
    for (char& letter : suffix)
        letter = kLetters[pick(generator)];
    return suffix;
}

}  // namespace fenrow::platform
