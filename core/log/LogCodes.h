#pragma once

#include <cstdint>

// Every code the log can carry: the number shown in the code column and
// written, as three digits, behind each log-file message. This header depends
// on nothing so that every layer, the log's own builders included, can name
// the codes from here. The type holds any int32_t: a builder given a code
// the log does not know still writes its number.
enum class LogCode : int32_t {
    kStarted = 1,
    kCompleted = 2,
    kCanceled = 3,
    kMounted = 5,
    kNotMounted = 6,
    kNoCard = 7,
    kUnmounted = 8,
    kMountDone = 9,
    kNotSupported = 201,
    kConnectFailed = 301,
    kAuthFailed = 302,
    // Carries the same text as 301. The run never writes it; ErrorMessage
    // still answers it so that every code the log knows keeps its text.
    kConnectFailedAlt = 320,
    kControlFailed = 403,
    kCardInUse = 415,
    kCardMissing = 416,
};

// True for the information codes a camera's entry can carry (5 to 9).
constexpr bool IsInformationCode(LogCode code)
{
    return code >= LogCode::kMounted && code <= LogCode::kMountDone;
}
