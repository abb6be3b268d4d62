#include "core/log/LogFile.h"
#include "core/log/LogJournal.h"
#include "core/platform/WideText.h"

#include <windows.h>

#include <cerrno>
#include <string>

const char kLogFolderSeparator[] = "\\";

namespace {

// The reasons in the same words as on Linux where the two systems agree;
// the system's own words otherwise.
std::string ReasonOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return LogFileErrorText(ENOENT);
    case ERROR_ACCESS_DENIED:
        return LogFileErrorText(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return LogFileErrorText(ENOSPC);
    default:
        return fenrow::platform::SystemErrorText(error);
    }
}

}  // namespace

LogAppendResult AppendAtFileEnd(const std::string& path, std::string_view bytes, bool knownTorn,
                                std::chrono::milliseconds lockWait, JournalRecovery* recovery)
{
    LogAppendResult result;
    // Killed runs' lines come before ours. Without a lock on the log file,
    // the journals' own handles, which share nothing, keep two writers from
    // taking the same one.
    const std::string recovered = recovery ? recovery->Collect(path) : std::string();
    // Without the lock the file's end may be a peer's line in progress, so
    // only a line this process tore is ended.
    std::string whole;
    if (knownTorn && (!bytes.empty() || !recovered.empty()))
        whole = "\r\n";
    if (!whole.empty() || !recovered.empty()) {
        whole.append(recovered).append(bytes);
        bytes = whole;
    }
    // A failed append is never cut back here, so there is nothing for a
    // lock to guard.
    static_cast<void>(lockWait);
    // Wide, since the path is UTF-8 and may name a folder outside the ANSI
    // code page. Reading and writing stay shared, so that a second copy of
    // the program appends too and a viewer may read along; a program that
    // holds the file without sharing (a spreadsheet program) makes it "in
    // use", as it makes the camera file.
    const HANDLE file =
        ::CreateFileW(fenrow::platform::ToWide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
            result.inUse = true;
            result.reason = LogFileInUseText();
        } else {
            result.reason = ReasonOf(error);
        }
        return result;
    }
    DWORD written = 0;
    bool ok = true;
    if (!bytes.empty())
        ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size();
    const DWORD writeError = ::GetLastError();
    const bool closed = ::CloseHandle(file) != 0;
    result.written = ok && closed;
    if (result.written && recovery)
        recovery->RemoveCollected();
    if (!result.written) {
        result.reason = ReasonOf(ok ? ::GetLastError() : writeError);
        result.tornLine = written != 0;
    }
    return result;
}
