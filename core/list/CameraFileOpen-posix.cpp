#include "core/list/CameraFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Another process holds the file for writing: a POSIX record lock or an
// exclusive flock. Both are what an editor or spreadsheet program uses to
// claim a file; a reader's shared lock does not count.
bool IsLockedForWriting(int fd)
{
    struct flock query
    {
    };
    query.l_type = F_RDLCK;
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 0;
    if (::fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK)
        return true;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
    return false;
}

void MarkUnreadable(std::string& bytes)
{
    bytes.assign(kMaxCameraFileBytes, '\0');
}

}  // namespace

CameraFileOpen OpenCameraFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    // Non-blocking, so that a FIFO or a file under another process's write
    // lease answers at once instead of stalling the window thread.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return CameraFileOpen::NotFound;
        case EWOULDBLOCK:
            return CameraFileOpen::InUse;  // a write lease is held on it
        default:
            return CameraFileOpen::OtherError;
        }
    }
    FileDescriptor file(fd);

    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return CameraFileOpen::OtherError;
    if (IsLockedForWriting(fd))
        return CameraFileOpen::InUse;
    if (static_cast<unsigned long long>(status.st_size) >= kMaxCameraFileBytes) {
        MarkUnreadable(bytes);
        return CameraFileOpen::Ok;
    }

    // Read no more than the limit, even if the file grows meanwhile: a file
    // that reaches the limit is refused by the import like any oversized one.
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[16384];
    while (bytes.size() < kMaxCameraFileBytes) {
        const std::size_t wanted = std::min(sizeof buffer, kMaxCameraFileBytes - bytes.size());
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            MarkUnreadable(bytes);
            return CameraFileOpen::Ok;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return CameraFileOpen::Ok;
}
