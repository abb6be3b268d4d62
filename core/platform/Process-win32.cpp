#include "core/platform/Process.h"

#include <windows.h>

namespace fenrow::platform {

bool DisableCoreDumps()
{
    // No core files on Windows; the error-report dialog, which may offer to
    // send a memory dump, is turned off for this process.
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
    return true;
}

bool OpenMissingStandardDescriptors()
{
    // A Windows program without a console has no standard handles to reuse;
    // the C runtime's descriptors 0 to 2 stay reserved.
    return true;
}

bool IgnoreFileSizeSignal()
{
    return true;
}

bool RaiseOpenFileLimit()
{
    // Sockets and files are handles here, without a per-process limit
    // short of memory.
    return true;
}

long FreeDescriptorCount()
{
    return kNoDescriptorLimit;
}

}  // namespace fenrow::platform
