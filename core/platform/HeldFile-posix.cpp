/*
 * Keeps a file under an exclusive flock on POSIX for as long as this process works on it.
 * CreateNew and TakeAbandoned both open, then lock, then use StillNamed to check that the path
 * still names the locked inode, because a remover may unlink the file in that gap. m_fd and m_path
 * are filled only after that check passes, and Close empties both. Writes go through WriteAll;
 * ReadAll uses pread.
 */
#include "core/platform/HeldFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fenrow::platform {

namespace {

// The name still leads to the open file: a remover may have taken it
// away between the open and the lock.
bool StillNamed(int fd, const std::string& path)
{
    struct stat opened = {};
    struct stat named = {};
    // An st_nlink of 0 means the file was unlinked. Matching device and inode rules out a new file
    // created under the same name since.
    return ::fstat(fd, &opened) == 0 && opened.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes also counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int LockBlocking(int fd)
{
    int locked;
    do {
        // Waits until the lock is granted, starting the wait again when a signal interrupts it.
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    return locked;
}

}  // namespace

HeldFile::~HeldFile()
{
    Close();
}

bool HeldFile::CreateNew(const std::string& folder, const std::string& prefix, int& error)
{
    Close();
    // A remover of abandoned files may take a new file between its creation
    // and its lock; then another name is tried.
    constexpr int kTries = 100;
    // Stays EEXIST when all 100 names clash or are lost to a remover, so the caller still gets an
    // error number.
    error = EEXIST;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const std::string path = JoinPath(folder, prefix + RandomNameSuffix());
        // O_EXCL makes the open fail on an existing name instead of sharing that file. O_NOFOLLOW
        // refuses a symbolic link under the name.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0) {
            error = errno;
            // An interrupted open uses up one of the tries, as a clash does.
            if (error == EEXIST || error == EINTR)
                continue;
            return false;
        }
        if (LockBlocking(fd) != 0) {
            error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            return false;
        }
        if (!StillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = path;
        return true;
    }
    return false;
}

bool HeldFile::TakeAbandoned(const std::string& path)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status = {};
    // Another remover may have taken it between our open and our lock.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        !StillNamed(fd, path)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

bool HeldFile::Append(std::string_view bytes)
{
    // Seeks to the end before each append instead of relying on the current offset.
    if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_END) < 0)
        return false;
    return WriteAll(m_fd, bytes);
}

bool HeldFile::Replace(std::string_view text)
{
    // Truncation comes first; after the seek the text starts at offset 0, and no old bytes remain
    // past its end.
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) < 0)
        return false;
    return WriteAll(m_fd, text);
}

bool HeldFile::Sync()
{
    return m_fd >= 0 && ::fdatasync(m_fd) == 0;
}

bool HeldFile::ReadAll(std::string& bytes)
{
    bytes.clear();
    if (m_fd < 0)
        return false;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        // Reads at an explicit offset starting from 0, so the descriptor's own position is neither
        // used nor moved.
        const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

bool HeldFile::MoveTo(const std::string& target, int& error)
{
    if (m_fd < 0 || ::rename(m_path.c_str(), target.c_str()) != 0) {
        // EBADF when nothing is held, otherwise rename's own error. The descriptor and its lock
        // stay with the file under the new name.
        error = m_fd < 0 ? EBADF : errno;
        return false;
    }
    m_path = target;
    return true;
}

void HeldFile::Remove()
{
    // Unlinked while still locked. A remover that opens the name afterwards finds nothing, and one
    // that opened it before fails StillNamed because the link count is 0.
    if (m_fd >= 0)
        ::unlink(m_path.c_str());
    Close();
}

void HeldFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool HeldFile::IsOpen() const
{
    return m_fd >= 0;
}

}  // namespace fenrow::platform
