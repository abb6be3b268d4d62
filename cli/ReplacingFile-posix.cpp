#include "cli/ReplacingFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Reason(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ReplacingFile::~ReplacingFile()
{
    Discard();
}

bool ReplacingFile::Prepare(std::string& error)
{
    // A dot name, which node_exporter's textfile collector (it reads *.prom
    // only) and a directory listing both pass over.
    std::string pattern = FolderOf(m_path) + "/.fenrow-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = Reason("cannot create a file next to " + m_path, errno);
        return false;
    }
    m_fd = fd;
    m_tempPath = pattern;
    return true;
}

bool ReplacingFile::Commit(const std::string& text, std::string& error)
{
    if (m_fd < 0) {
        error = "cannot write " + m_path + ": not prepared";
        return false;
    }
    if (!WriteAll(m_fd, text) || ::fchmod(m_fd, static_cast<mode_t>(m_mode)) != 0 || ::fsync(m_fd) != 0) {
        error = Reason("cannot write " + m_tempPath, errno);
        Discard();
        return false;
    }
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0 || ::rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
        error = Reason("cannot replace " + m_path, errno);
        Discard();
        return false;
    }
    m_tempPath.clear();
    return true;
}

void ReplacingFile::RemoveTarget(std::string& error)
{
    if (::unlink(m_path.c_str()) != 0 && errno != ENOENT)
        error += "; " + Reason("cannot remove " + m_path, errno);
}

void ReplacingFile::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}
