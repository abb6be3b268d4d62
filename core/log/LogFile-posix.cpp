#include "core/log/LogFile.h"
#include "core/log/LogJournal.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

const char kLogFolderSeparator[] = "/";

namespace {

constexpr char kNotRegularFile[] = "Not a regular file";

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

// What must go before an append so that it starts on a line of its own:
// nothing when the file is empty or ends in CR LF, the LF when it ends in a
// CR, and CR LF otherwise. Read under the lock, this holds whoever tore the
// last line, another process included. knownTorn decides when the end
// cannot be read (a file opened for writing only).
std::string_view LineBreakBefore(int fd, off_t length, bool knownTorn)
{
    if (length <= 0)
        return {};
    char tail[2] = {};
    const std::size_t wanted = length >= 2 ? 2 : 1;
    ssize_t got;
    do {
        got = ::pread(fd, tail, wanted, length - static_cast<off_t>(wanted));
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(wanted))
        return knownTorn ? "\r\n" : "";
    const char last = tail[wanted - 1];
    if (last == '\n' && wanted == 2 && tail[0] == '\r')
        return {};
    return last == '\r' ? "\n" : "\r\n";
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
}  // namespace

LogAppendResult AppendAtFileEnd(const std::string& path, std::string_view bytes, bool knownTorn,
                                std::chrono::milliseconds lockWait, JournalRecovery* recovery)
{
    LogAppendResult result;
    // O_NONBLOCK: opening a FIFO for writing would otherwise wait for a
    // reader for good. Without one the open fails with ENXIO; with one, the
    // type check below refuses it.
    // Read access lets the append look at how the file ends; a file we may
    // only write to is appended to all the same.
    int fd = -1;
    for (const int access : {O_RDWR, O_WRONLY}) {
        do {
            fd = ::open(path.c_str(), access | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS))
            break;
    }
    if (fd < 0) {
        result.reason = errno == ENXIO ? kNotRegularFile : LogFileErrorText(errno);
        return result;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        result.reason = LogFileErrorText(errno);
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
            result.reason = LogFileErrorText(errno);
            ::close(fd);
            return result;
        }
        lengthBefore = status.st_size;
    }
    // Killed runs' lines come before ours, and only under the lock: without
    // it a peer may be recovering them at the same time.
    const std::string recovered = locked && recovery ? recovery->Collect(path) : std::string();
    // An empty append changes nothing, not even a torn end. Without the lock
    // the end may be a peer's line in progress, so only our own tear counts.
    std::string_view lineBreak;
    if (!bytes.empty() || !recovered.empty())
        lineBreak = locked ? LineBreakBefore(fd, lengthBefore, knownTorn) : knownTorn ? "\r\n" : "";
    std::string whole;
    if (!lineBreak.empty() || !recovered.empty()) {
        whole.reserve(lineBreak.size() + recovered.size() + bytes.size());
        whole.append(lineBreak).append(recovered).append(bytes);
        bytes = whole;
    }

    std::size_t writtenBytes = 0;
    if (!WriteAll(fd, bytes, writtenBytes)) {
        result.reason = LogFileErrorText(errno);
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
        result.reason = LogFileErrorText(errno);
        result.tornLine = !bytes.empty();
    } else {
        result.written = true;
        if (recovery)
            recovery->RemoveCollected();
    }
    return result;
}
