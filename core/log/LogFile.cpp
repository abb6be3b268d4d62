#include "core/log/LogFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char kNotRegularFile[] = "Not a regular file";

// The automatic write (worker thread) and the Save command (window thread)
// may meet; a single lock keeps their file steps from interleaving.
std::mutex g_logWriteMutex;

// Files that end in a torn line because a failed append could not be cut
// back; the next append to one of them starts on a new line. Guarded by
// g_tornMutex, as AppendToLogFile is also called without the write lock.
std::mutex g_tornMutex;
std::set<std::string> g_tornFiles;

std::function<void()> g_onLogWritten;

std::string ReasonText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

#ifndef _WIN32
// Takes the exclusive advisory lock on the open file, waiting at most
// `wait` for a peer to let go. False when it is not had in time, or when
// the file system offers no such locks.
bool LockWithin(int fd, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(10), deadline - now));
    }
}

// Writes every byte or fails with errno set; `done` counts the bytes that
// reached the file either way.
bool WriteAll(int fd, std::string_view bytes, std::size_t& done)
{
    done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
#endif

}  // namespace

LogAppendResult AppendToLogFile(const std::string& path, std::string_view bytes, std::chrono::milliseconds lockWait)
{
    LogAppendResult result;
    // A NUL inside the path would silently name a different file.
    if (path.empty() || path.find('\0') != std::string::npos) {
        result.reason = ReasonText(ENOENT);
        return result;
    }

    bool startsMidLine;
    {
        std::lock_guard lock(g_tornMutex);
        startsMidLine = g_tornFiles.count(path) != 0;
    }
    std::string withBreak;
    if (startsMidLine && !bytes.empty()) {
        withBreak = "\r\n";
        withBreak += bytes;
        bytes = withBreak;
    }

#ifdef _WIN32
    // A failed append is never cut back here, so there is nothing for a
    // lock to guard.
    static_cast<void>(lockWait);
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        result.reason = ReasonText(errno);
        return result;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    result.written = written && closed;
    if (!result.written) {
        result.reason = ReasonText(written ? errno : writeError);
        result.tornLine = !bytes.empty();
    }
#else
    // O_NONBLOCK: opening a FIFO for writing would otherwise wait for a
    // reader for good. Without one the open fails with ENXIO; with one, the
    // type check below refuses it.
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.reason = errno == ENXIO ? kNotRegularFile : ReasonText(errno);
        return result;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        result.reason = ReasonText(errno);
        ::close(fd);
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.reason = kNotRegularFile;
        ::close(fd);
        return result;
    }

    // Another copy of the program, or the command-line tool, may append to
    // the same file; while the lock is held their lines cannot land between
    // the measuring below and a cut-back. The lock goes with the close.
    const bool locked = LockWithin(fd, lockWait);
    off_t lengthBefore = 0;
    if (locked) {
        if (::fstat(fd, &status) != 0) {
            result.reason = ReasonText(errno);
            ::close(fd);
            return result;
        }
        lengthBefore = status.st_size;
    }

    std::size_t writtenBytes = 0;
    if (!WriteAll(fd, bytes, writtenBytes)) {
        result.reason = ReasonText(errno);
        if (locked) {
            // Whatever part reached the file goes again, so the next run's
            // first line is never glued onto a torn one.
            struct stat after = {};
            const bool grew = ::fstat(fd, &after) != 0 || after.st_size != lengthBefore;
            if (grew && ::ftruncate(fd, lengthBefore) != 0)
                result.tornLine = true;
        } else {
            // Without the lock the end of the file may hold a peer's lines
            // now, which a cut-back would destroy.
            result.tornLine = writtenBytes > 0;
        }
        ::close(fd);
    } else if (::close(fd) != 0) {
        // A failed close can report a lost write (for example on network
        // file systems); how much of the text arrived is unknown.
        result.reason = ReasonText(errno);
        result.tornLine = !bytes.empty();
    } else {
        result.written = true;
    }
#endif

    std::lock_guard lock(g_tornMutex);
    if (result.written && !bytes.empty())
        g_tornFiles.erase(path);
    else if (result.tornLine)
        g_tornFiles.insert(path);
    return result;
}

bool WritePendingLog(PendingLog& pending, const std::string& path, std::string* failureReason)
{
    std::lock_guard lock(g_logWriteMutex);
    // Lines appended while the file is written stay behind the snapshot and
    // go with the next write.
    const std::string snapshot = pending.Snapshot();
    LogAppendResult result = AppendToLogFile(path, snapshot);
    if (!result.written) {
        if (failureReason)
            *failureReason = std::move(result.reason);
        return false;
    }
    if (g_onLogWritten)
        g_onLogWritten();
    pending.DropFront(snapshot.size());
    return true;
}

void SetLogWrittenHookForTesting(std::function<void()> hook)
{
    std::lock_guard lock(g_logWriteMutex);
    g_onLogWritten = std::move(hook);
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
