#pragma once

#include "core/log/OperationLog.h"

class StringTable;

// Every code the log can carry.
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
inline constexpr int kConnectFailedAlt = 320;
inline constexpr int kControlFailed = 403;
inline constexpr int kCardInUse = 415;
inline constexpr int kCardMissing = 416;
}  // namespace LogCode

// The memory-card tool's message hook: 201, 301, 302, 320 and 403 from the
// string table; other codes leave the text unchanged.
class CardResultMessages : public IResultMessageSource
{
public:
    explicit CardResultMessages(const StringTable& strings) : m_strings(strings) {}
    void GetResultMessage(int code, std::string& text) const override;

private:
    const StringTable& m_strings;
};

// True for the information codes a camera's entry can carry (5 to 9).
bool IsInformationCode(int code);
