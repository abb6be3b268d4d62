#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fenrow::platform {

// A file that its writer holds for as long as it works on it (POSIX: an
// exclusive flock; Windows: a byte-range lock past its content), so
// that a later process tells a file left by a killed writer, which nobody
// holds, from one still in use, whatever became of the writer's process id.
// One thread uses a HeldFile at a time, except Sync, which may run beside
// Append and Replace.
class HeldFile
{
public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Creates a new, empty file named prefix plus six characters that no
    // other file of the folder has, with mode 0600, and holds it. False
    // with a system error number in error.
    [[nodiscard]] bool CreateNew(const std::string& folder, const std::string& prefix, int& error);
    // Holds the file at path when nobody else holds it and it is still
    // there: its writer is gone. False when it is in use or gone.
    [[nodiscard]] bool TakeAbandoned(const std::string& path);

    [[nodiscard]] bool Append(std::string_view bytes);
    // Empties the file and writes text in its place.
    [[nodiscard]] bool Replace(std::string_view text);
    // Brings what was written onto the disk.
    [[nodiscard]] bool Sync();
    [[nodiscard]] bool ReadAll(std::string& bytes);
    // Renames the held file over target, still held.
    [[nodiscard]] bool MoveTo(const std::string& target, int& error);
    // Removes the file while it is still held, so that nobody else can take
    // it in between, and lets go.
    void Remove();
    // Lets go; the file stays.
    void Close();

    bool IsOpen() const;
    const std::string& Path() const { return m_path; }
#ifndef _WIN32
    int Descriptor() const
    {
        return m_fd;
    }
#endif

private:
    std::string m_path;
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// The full paths of the regular files in folder whose names start with
// prefix, oldest first. UTF-8; an unreadable folder has none.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix);

// Removes the files of folder whose names start with prefix and that
// nobody holds: those of writers that were killed.
void RemoveAbandonedFiles(const std::string& folder, const std::string& prefix);

// The folder part of a path ("." for a bare name), and what joins it to a
// file name.
std::string FolderOfPath(const std::string& path);
std::string FileNameOfPath(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);

// Six letters and digits for a new file's name, different at each call.
std::string RandomNameSuffix();

}  // namespace fenrow::platform
