#include "core/platform/Process.h"

#include <cerrno>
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

}  // namespace fenrow::platform
