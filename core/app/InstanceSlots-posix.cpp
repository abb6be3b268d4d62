#include "core/app/InstanceSlots.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fenrow::app {

namespace {

// Opens a slot file, creating it when missing. An existing file is opened
// without O_CREAT: in a sticky world-writable folder the kernel may refuse
// O_CREAT on another user's file (protected_regular) although plain opening
// is allowed. The file is readable and writable by everyone so that copies
// of every user count against the same ten slots.
int OpenSlotFile(const std::string& path)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (file >= 0 || errno != ENOENT)
            return file;
        file = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (file >= 0) {
            ::fchmod(file, 0666);  // the umask must not lock other users out
            return file;
        }
        if (errno != EEXIST)
            return -1;
        // Another copy created it between the two opens; open theirs.
    }
    return -1;
}

bool EnsureDirectory(const std::string& directory)
{
    if (::mkdir(directory.c_str(), 01777) == 0) {
        ::chmod(directory.c_str(), 01777);  // mkdir applies the umask
        return true;
    }
    if (errno != EEXIST)
        return false;
    struct stat info
    {
    };
    return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string InstanceSlotDirectory()
{
    if (const char* overridden = std::getenv(kSlotDirectoryVariable); overridden && *overridden)
        return overridden;
    return "/tmp/fenrowtool-slots";
}

void InstanceSlotLock::Release()
{
    if (m_file >= 0)
        ::close(m_file);  // closing drops the flock
    m_file = -1;
    m_instance = 0;
}

SlotClaimResult InstanceSlotLock::Claim(const std::string& directory, InstanceSlotLock& lock)
{
    lock.Release();
    if (!EnsureDirectory(directory))
        return SlotClaimResult::Failed;
    for (int position = 1; position <= kInstanceSlotCount; ++position) {
        const std::string path = directory + "/" + std::string(kInstanceSlotNames[position - 1]) + ".lock";
        const int file = OpenSlotFile(path);
        if (file < 0)
            return SlotClaimResult::Failed;
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            lock.m_file = file;
            lock.m_instance = position;
            return SlotClaimResult::Claimed;
        }
        const int error = errno;
        ::close(file);
        if (error != EWOULDBLOCK)
            return SlotClaimResult::Failed;
    }
    return SlotClaimResult::AllTaken;
}

}  // namespace fenrow::app
