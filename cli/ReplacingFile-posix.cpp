/*
 * Replaces a file through a temporary one created in the target's own folder. Prepare first
 * removes files with the replacing prefix left behind there, then creates the temporary. Commit
 * writes the text, sets the mode, syncs and moves the temporary over the target, discarding it on
 * any failure. The destructor discards whatever Commit did not finish.
 */
#include "cli/ReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The message is the description followed by the system's text for the error number.
std::string Reason(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

}  // namespace

ReplacingFile::~ReplacingFile()
{
    Discard();
}

bool ReplacingFile::Prepare(std::string& error)
{
    const std::string folder = fenrow::platform::FolderOfPath(m_path);
    fenrow::platform::RemoveAbandonedFiles(folder, kReplacingFilePrefix);
    int code = 0;
    if (!m_temp.CreateNew(folder, kReplacingFilePrefix, code)) {
        error = Reason("cannot create a file next to " + m_path, code);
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
    // The contents and mode are synced before the move, so the target's name never points at data
    // still unwritten.
    if (!m_temp.Append(text) || ::fchmod(m_temp.Descriptor(), static_cast<mode_t>(m_mode)) != 0 ||
        ::fsync(m_temp.Descriptor()) != 0) {
        // One message covers all three steps, with the errno the failing call left.
        error = Reason("cannot write " + m_temp.Path(), errno);
        Discard();
        return false;
    }
    int code = 0;
    if (!m_temp.MoveTo(m_path, code)) {
        error = Reason("cannot replace " + m_path, code);
        Discard();
        return false;
    }
    // Held until renamed, so no remover could take it in between.
    m_temp.Close();
    return true;
}

void ReplacingFile::RemoveTarget(std::string& error)
{
    // A target that is already missing is not an error; any other failure is appended to error
    // after "; ".
    if (::unlink(m_path.c_str()) != 0 && errno != ENOENT)
        error += "; " + Reason("cannot remove " + m_path, errno);
}

void ReplacingFile::Discard()
{
    m_temp.Remove();
}
