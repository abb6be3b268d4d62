#include "core/list/CameraFile.h"
#include "core/platform/WideText.h"

#include <windows.h>

#include <algorithm>

namespace {

class FileHandle
{
public:
    explicit FileHandle(HANDLE handle) : m_file(handle) {}
    ~FileHandle()
    {
        if (m_file != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_file);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return m_file; }

private:
    HANDLE m_file;
};

void MarkUnreadable(std::string& bytes)
{
    bytes.assign(kMaxCameraFileBytes, '\0');
}

}  // namespace

CameraFileOpen OpenCameraFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    if (path.find('\0') != std::string::npos)
        return CameraFileOpen::NotFound;
    // No sharing at all: a file that another program holds open is "in use",
    // as a spreadsheet program that has the file open makes it.
    FileHandle file(::CreateFileW(fenrow::platform::ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return CameraFileOpen::NotFound;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return CameraFileOpen::InUse;
        default:
            return CameraFileOpen::OtherError;
        }
    }

    // A pipe, console or device is not a camera file.
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK)
        return CameraFileOpen::OtherError;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size))
        return CameraFileOpen::OtherError;
    if (static_cast<unsigned long long>(size.QuadPart) >= kMaxCameraFileBytes) {
        MarkUnreadable(bytes);
        return CameraFileOpen::Ok;
    }

    // Read no more than the limit, even if the file grows meanwhile.
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[16384];
    while (bytes.size() < kMaxCameraFileBytes) {
        const DWORD wanted = static_cast<DWORD>(std::min(sizeof buffer, kMaxCameraFileBytes - bytes.size()));
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer, wanted, &got, nullptr)) {
            MarkUnreadable(bytes);
            return CameraFileOpen::Ok;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return CameraFileOpen::Ok;
}
