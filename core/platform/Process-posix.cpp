#include "core/platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace fenrow::platform {

bool DisableCoreDumps()
{
    bool ok = true;
#ifdef __linux__
    // Also covers a core pattern that pipes to a handler, which ignores
    // RLIMIT_CORE.
    ok = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#endif
    const rlimit none = {0, 0};
    ok = setrlimit(RLIMIT_CORE, &none) == 0 && ok;
    return ok;
}

bool OpenMissingStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // open() takes the lowest free number, which is fd itself: the
        // lower ones are open by now.
        int opened;
        do {
            opened = open("/dev/null", O_RDWR | O_NOCTTY);
        } while (opened < 0 && errno == EINTR);
        if (opened != fd) {
            if (opened >= 0)
                close(opened);
            return false;
        }
    }
    return true;
}

bool IgnoreFileSizeSignal()
{
    return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
}

bool RaiseOpenFileLimit()
{
    rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

long FreeDescriptorCount()
{
    rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kNoDescriptorLimit;
    const long soft = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1L << 30));
    long open = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(folder)) {
            if (entry->d_name[0] != '.')
                ++open;
        }
        closedir(folder);
        --open;  // the folder's own descriptor
    } else {
        // Without /proc every number below the limit is asked, which is
        // cheap enough for the limits a shell sets.
        for (int fd = 0; fd < std::min(soft, 65536L); ++fd) {
            if (fcntl(fd, F_GETFD) >= 0)
                ++open;
        }
    }
    return std::max(0L, soft - open);
}

}  // namespace fenrow::platform
