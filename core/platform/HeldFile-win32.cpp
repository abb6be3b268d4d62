#include "core/platform/HeldFile.h"
#include "core/platform/WideText.h"

#include <windows.h>

#include <cerrno>

namespace fenrow::platform {

namespace {

// Everyone may read, write, rename and delete the file, so that a reader
// can look into it and the holder rename it by name. It is held through a
// byte-range lock far past any content (Windows' locks keep others from
// the bytes they cover): the lock goes with the handle, however its
// process ends.
constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kHoldOffsetHigh = 0x7FFFFFFF;

bool Hold(HANDLE file)
{
    OVERLAPPED at = {};
    at.Offset = 0;
    at.OffsetHigh = kHoldOffsetHigh;
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

// Held, and not already deleted by a remover that held it a moment before
// (a deleted file lingers until its last handle closes).
bool HoldIfStillThere(HANDLE file)
{
    FILE_STANDARD_INFO info = {};
    return Hold(file) && ::GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
           !info.DeletePending;
}

bool WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool MoveToOffset(HANDLE file, DWORD from)
{
    LARGE_INTEGER zero = {};
    return ::SetFilePointerEx(file, zero, nullptr, from) != 0;
}

}  // namespace

HeldFile::~HeldFile()
{
    Close();
}

bool HeldFile::CreateNew(const std::string& folder, const std::string& prefix, int& error)
{
    Close();
    constexpr int kTries = 100;
    error = EEXIST;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const std::string path = JoinPath(folder, prefix + RandomNameSuffix());
        const HANDLE file =
            ::CreateFileW(ToWide(path).c_str(), kAccess, kSharing, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
                continue;
            error = code == ERROR_ACCESS_DENIED ? EACCES : code == ERROR_PATH_NOT_FOUND ? ENOENT : EIO;
            return false;
        }
        // A remover may have taken it between the creation and the lock.
        if (!HoldIfStillThere(file)) {
            ::CloseHandle(file);
            continue;
        }
        m_handle = file;
        m_path = path;
        return true;
    }
    return false;
}

bool HeldFile::TakeAbandoned(const std::string& path)
{
    Close();
    // A file marked for deletion (another remover's) cannot be opened.
    const HANDLE file =
        ::CreateFileW(ToWide(path).c_str(), kAccess, kSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (!HoldIfStillThere(file)) {
        ::CloseHandle(file);
        return false;
    }
    m_handle = file;
    m_path = path;
    return true;
}

bool HeldFile::Append(std::string_view bytes)
{
    return m_handle && MoveToOffset(m_handle, FILE_END) && WriteAll(m_handle, bytes);
}

bool HeldFile::Replace(std::string_view text)
{
    return m_handle && MoveToOffset(m_handle, FILE_BEGIN) && ::SetEndOfFile(m_handle) && WriteAll(m_handle, text);
}

bool HeldFile::Sync()
{
    return m_handle && ::FlushFileBuffers(m_handle);
}

bool HeldFile::ReadAll(std::string& bytes)
{
    bytes.clear();
    if (!m_handle || !MoveToOffset(m_handle, FILE_BEGIN))
        return false;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(m_handle, buffer, sizeof buffer, &got, nullptr))
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, got);
    }
}

bool HeldFile::MoveTo(const std::string& target, int& error)
{
    // The rename opens the file for deletion, which our handle shares.
    if (!m_handle || !::MoveFileExW(ToWide(m_path).c_str(), ToWide(target).c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = m_handle && ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
        return false;
    }
    m_path = target;
    return true;
}

void HeldFile::Remove()
{
    // Deleted while still held: the file goes at the close, and nobody can
    // open it in between.
    if (m_handle)
        ::DeleteFileW(ToWide(m_path).c_str());
    Close();
}

void HeldFile::Close()
{
    if (m_handle)
        ::CloseHandle(m_handle);
    m_handle = nullptr;
    m_path.clear();
}

bool HeldFile::IsOpen() const
{
    return m_handle != nullptr;
}

}  // namespace fenrow::platform
