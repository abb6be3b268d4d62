#pragma once

#include <cstdint>

// Every code the log can carry: the number shown in the code column and
// written, as three digits, behind each log-file message. This header depends
// on nothing so that every layer, the log's own builders included, can name
// the codes from here. The type holds any int32_t: a builder given a code
// the log does not know still writes its number.
enum class LogCode : int32_t {
    Started = 1,
    Completed = 2,
    Canceled = 3,
    Mounted = 5,
    NotMounted = 6,
    NoCard = 7,
    Unmounted = 8,
    MountDone = 9,
    NotSupported = 201,
    ConnectFailed = 301,
    AuthFailed = 302,
    // Carries the same text as 301. The run never writes it; ErrorMessage
    // still answers it so that every code the log knows keeps its text.
    ConnectFailedAlt = 320,
    ControlFailed = 403,
    CardInUse = 415,
    CardMissing = 416,
};

// True for the information codes a camera's entry can carry (5 to 9).
constexpr bool IsInformationCode(LogCode code)
{
    return code >= LogCode::Mounted && code <= LogCode::MountDone;
}
