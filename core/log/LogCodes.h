#pragma once

// Every code the log can carry: the number shown in the code column and
// written, as three digits, behind each log-file message. This header depends
// on nothing so that every layer, the log's own builders included, can name
// the codes from here.
namespace LogCode {
inline constexpr int kStarted = 1;
inline constexpr int kCompleted = 2;
inline constexpr int kCanceled = 3;
inline constexpr int kMounted = 5;
inline constexpr int kNotMounted = 6;
inline constexpr int kNoCard = 7;
inline constexpr int kUnmounted = 8;
inline constexpr int kMountDone = 9;
inline constexpr int kNotSupported = 201;
inline constexpr int kConnectFailed = 301;
inline constexpr int kAuthFailed = 302;
// Carries the same text as 301. The run never writes it; ErrorMessage still
// answers it so that every code the log knows keeps its text.
inline constexpr int kConnectFailedAlt = 320;
inline constexpr int kControlFailed = 403;
inline constexpr int kCardInUse = 415;
inline constexpr int kCardMissing = 416;
}  // namespace LogCode

// True for the information codes a camera's entry can carry (5 to 9).
constexpr bool IsInformationCode(int code)
{
    return code >= LogCode::kMounted && code <= LogCode::kMountDone;
}
