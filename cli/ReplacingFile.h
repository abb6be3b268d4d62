#pragma once

#include "core/platform/HeldFile.h"

#include <string>

// A file that is written whole and then replaces its target in one rename:
// a temporary file in the target's folder, so that the rename never
// crosses file systems, and a reader (a metrics collector, say) sees the
// old file or the new one, never a part.
//
// Prepare creates the temporary file, so that a folder that cannot take it
// is known before any work; Commit writes and renames. The temporary file
// is removed when Commit is not reached or fails. It is held while it
// lives (HeldFile), so that Prepare removes the temporary files that
// killed runs left in the folder, and never one in use.
class ReplacingFile
{
public:
    // mode: the POSIX permission bits the file gets whatever the umask;
    // Windows gives it its folder's access rules instead.
    ReplacingFile(std::string path, unsigned mode) : m_path(std::move(path)), m_mode(mode) {}
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False with the reason in error.
    [[nodiscard]] bool Prepare(std::string& error);
    // False with the reason in error; the target is then unchanged.
    [[nodiscard]] bool Commit(const std::string& text, std::string& error);
    // Removes the target, for a caller whose readers must not take an older
    // file for this one after a failed Commit; what stops it is added to
    // error.
    void RemoveTarget(std::string& error);

private:
    void Discard();

    std::string m_path;
    unsigned m_mode;
    fenrow::platform::HeldFile m_temp;
};

// The start of the temporary files' names: a dot name, which
// node_exporter's textfile collector (it reads *.prom only) and a directory
// listing both pass over.
inline constexpr char kReplacingFilePrefix[] = ".fenrow-";
