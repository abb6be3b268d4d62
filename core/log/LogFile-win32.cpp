#include "core/log/LogFile.h"

#include <cerrno>
#include <cstdio>

const char kLogFolderSeparator[] = "\\";

LogAppendResult AppendAtFileEnd(const std::string& path, std::string_view bytes, std::chrono::milliseconds lockWait)
{
    LogAppendResult result;
    // A failed append is never cut back here, so there is nothing for a
    // lock to guard.
    static_cast<void>(lockWait);
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        result.reason = LogFileErrorText(errno);
        return result;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    result.written = written && closed;
    if (!result.written) {
        result.reason = LogFileErrorText(written ? errno : writeError);
        result.tornLine = !bytes.empty();
    }
    return result;
}
