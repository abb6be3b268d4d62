/*
 * Writes a target file through a temporary file in the same folder. Prepare clears abandoned
 * temporary files and creates a held one; Commit appends the text, syncs it and moves it over the
 * target. Every failure, and the destructor, goes through Discard.
 */
#include "cli/ReplacingFile.h"

#include "core/platform/WideText.h"

#include <windows.h>

namespace {

std::string Reason(const std::string& what, DWORD error)
{
    return what + ": " + fenrow::platform::SystemErrorText(error);
}

}  // namespace

ReplacingFile::~ReplacingFile()
{
    Discard();
}

bool ReplacingFile::Prepare(std::string& error)
{
    const std::string folder = fenrow::platform::FolderOfPath(m_path);
    // Abandoned files are cleared before our own is created, so the new file cannot be among those
    // removed.
    fenrow::platform::RemoveAbandonedFiles(folder, kReplacingFilePrefix);
    int code = 0;
    if (!m_temp.CreateNew(folder, kReplacingFilePrefix, code)) {
        error = Reason("cannot create a file next to " + m_path, ::GetLastError());
        return false;
    }
    return true;
}

bool ReplacingFile::Commit(const std::string& text, std::string& error)
{
    if (!m_temp.IsOpen()) {
        error = "cannot write " + m_path + ": not prepared";
        return false;
    }
    // The text is synced before the move, so the target never names a file whose text is still
    // only in memory; Sync runs only after a successful Append.
    if (!m_temp.Append(text) || !m_temp.Sync()) {
        error = Reason("cannot write " + m_temp.Path(), ::GetLastError());
        Discard();
        return false;
    }
    int code = 0;
    if (!m_temp.MoveTo(m_path, code)) {
        error = Reason("cannot replace " + m_path, ::GetLastError());
        Discard();
        return false;
    }
    // Held until renamed, so no remover could take it in between.
    m_temp.Close();
    return true;
}

void ReplacingFile::RemoveTarget(std::string& error)
{
    if (!::DeleteFileW(fenrow::platform::ToWide(m_path).c_str())) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            error += "; " + Reason("cannot remove " + m_path, code);
    }
}

void ReplacingFile::Discard()
{
    m_temp.Remove();
}
