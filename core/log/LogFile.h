#pragma once

#include "core/log/PendingLog.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

class JournalRecovery;

inline constexpr char kLogFileName[] = "Fenrowtool.log";

// How long an append waits for another process (a second copy of the
// program, or the command-line tool) to finish its append to the same file.
inline constexpr std::chrono::milliseconds kLogLockWait{2000};

// What became of one append.
struct LogAppendResult
{
    bool written = false;
    // Why not, in the system's words (or ours for a path that is no regular
    // file); empty after a good write.
    std::string reason;
    // Part of the text stayed in the file and could not be cut off again:
    // the file now ends in a torn line.
    bool tornLine = false;
    // Another program holds the file open without sharing it (Windows);
    // reason then holds LogFileInUseText().
    bool inUse = false;
};

// Appends bytes at the end of a regular file, creating it when missing and
// never truncating what was there. A FIFO, a device or anything else that
// is not a regular file is refused without waiting for a reader. A failed
// append cuts the file back to its length before the attempt, so nothing
// of it remains.
//
// Other processes appending to the same file are kept out (POSIX: an
// exclusive advisory lock on the file) from the measuring of the length to
// the cut-back, so a cut-back never takes their lines. When the lock is not
// had within lockWait, the text is still appended, but a failed append is
// not cut back: it is reported as a torn line instead. Whoever tore the last
// line, this process or another, the appended text starts on a line of its
// own.
//
// With a recovery, the journals of killed runs beside the file go in front
// of the text, in the same write and under the same lock, and are removed
// once written (see JournalRecovery). POSIX recovers only while it holds
// the lock, so that their lines never land in the middle of a peer's.
[[nodiscard]] LogAppendResult AppendToLogFile(const std::string& path, std::string_view bytes,
                                              std::chrono::milliseconds lockWait = kLogLockWait,
                                              JournalRecovery* recovery = nullptr);

// The file step of both writes: appends the pending text to the file and,
// on success, removes what was written from the pending text. The
// journals of killed runs beside the file go in front (AppendToLogFile)
// when the pending text knows how to end them. On failure
// the pending text stays whole for the next try, and failureReason (when
// given) says why. Two writes never overlap.
// inUse (when given) tells a file that another program holds, so that the
// caller can say so in the user's language.
[[nodiscard]] bool WritePendingLog(PendingLog& pending, const std::string& path, std::string* failureReason = nullptr,
                                   bool* inUse = nullptr);

// Tests only: called by WritePendingLog after the file step succeeded and
// before the written text is dropped, on the writing thread, so that a
// test can append at exactly that moment. An empty function removes it.
void SetLogWrittenHookForTesting(std::function<void()> hook);

// "<folder>/Fenrowtool.log" for the start-up folder.
std::string DefaultLogPath(const std::string& startFolder);

// The system's part of AppendToLogFile, one source per system
// (LogFile-posix.cpp, LogFile-win32.cpp); LogFile.cpp keeps what both share:
// the path check and the files that end in a torn line.

// Appends bytes at the end of the file at path as AppendToLogFile describes;
// path is neither empty nor holds a NUL. Non-empty bytes start on a line of
// their own: a file that does not end in CR LF gets one first. Where the
// file's end cannot be read under the lock, knownTorn (this process tore
// it) decides. recovery, when given, is collected under the lock.
[[nodiscard]] LogAppendResult AppendAtFileEnd(const std::string& path, std::string_view bytes, bool knownTorn,
                                              std::chrono::milliseconds lockWait, JournalRecovery* recovery);

// A system error number in words.
std::string LogFileErrorText(int error);

// The reason for a file that another program holds: the camera file's text
// for the same case, in English like the system's reasons.
std::string LogFileInUseText();

// What joins a folder and a file name.
extern const char kLogFolderSeparator[];
