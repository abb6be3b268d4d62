#include "cli/DistinctFiles.h"
#include "core/platform/WideText.h"

#include <windows.h>

namespace {

struct FileIdentity
{
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
};

bool IdentityOf(const std::string& path, FileIdentity& identity)
{
    // No access asked and every sharing allowed: only the identity is
    // read, even of a file another program holds open. Folders need
    // FILE_FLAG_BACKUP_SEMANTICS to be opened at all.
    const HANDLE file =
        ::CreateFileW(fenrow::platform::ToWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!ok)
        return false;
    identity.volume = info.dwVolumeSerialNumber;
    identity.indexHigh = info.nFileIndexHigh;
    identity.indexLow = info.nFileIndexLow;
    return true;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    FileIdentity first;
    FileIdentity second;
    const bool firstExists = IdentityOf(a, first);
    const bool secondExists = IdentityOf(b, second);
    if (firstExists && secondExists)
        return first.volume == second.volume && first.indexHigh == second.indexHigh &&
               first.indexLow == second.indexLow;
    if (firstExists || secondExists)
        return false;
    return SamePathOfNewFiles(a, b);
}
