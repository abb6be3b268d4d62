#include "core/log/LogFile.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The automatic write (worker thread) and the Save command (window thread)
// may meet; a single lock keeps their file steps from interleaving.
std::mutex g_logWriteMutex;

}  // namespace

bool AppendToLogFile(const std::string& path, std::string_view bytes)
{
    // A NUL inside the path would silently name a different file.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;

#ifdef _WIN32
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
#else
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;

    bool written = true;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            written = false;
            break;
        }
        if (n == 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // A failed close can report a lost write (for example on network file
    // systems), so it fails the step too.
    const bool closed = ::close(fd) == 0;
    return written && closed;
#endif
}

bool WritePendingLog(PendingLog& pending, const std::string& path)
{
    std::lock_guard lock(g_logWriteMutex);
    // Lines appended while the file is written stay behind the snapshot and
    // go with the next write.
    const std::string snapshot = pending.Snapshot();
    if (!AppendToLogFile(path, snapshot))
        return false;
    pending.DropFront(snapshot.size());
    return true;
}

std::string DefaultLogPath(const std::string& startFolder)
{
    // An unreadable start-up folder arrives empty; the bare name keeps the
    // file out of the file-system root.
    if (startFolder.empty())
        return kLogFileName;
#ifdef _WIN32
    return startFolder + "\\" + kLogFileName;
#else
    return startFolder + "/" + kLogFileName;
#endif
}
