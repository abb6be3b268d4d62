#include "core/log/LogFile.h"

#include <cerrno>
#include <cstdio>
#include <string>

const char kLogFolderSeparator[] = "\\";

LogAppendResult AppendAtFileEnd(const std::string& path, std::string_view bytes, bool knownTorn,
                                std::chrono::milliseconds lockWait)
{
    LogAppendResult result;
    // Without the lock the file's end may be a peer's line in progress, so
    // only a line this process tore is ended.
    std::string withBreak;
    if (knownTorn && !bytes.empty()) {
        withBreak = "\r\n";
        withBreak += bytes;
        bytes = withBreak;
    }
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
