#include "core/platform/Platform.h"

#include <windows.h>

namespace fenrow::platform {

std::string ToSystemCodePage(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int wideLength = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (wideLength <= 0)
        return std::string(utf8);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wideLength);
    const int length = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string(utf8);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, text.data(), length, nullptr, nullptr);
    return text;
}

int UiLanguageFromEnvironment()
{
    // The seven carried languages by their primary language; any sublanguage
    // (Swiss German, Canadian French, ...) takes the carried table.
    switch (PRIMARYLANGID(GetUserDefaultUILanguage())) {
    case LANG_GERMAN:
        return kLangGerman;
    case LANG_FRENCH:
        return kLangFrench;
    case LANG_ITALIAN:
        return kLangItalian;
    case LANG_JAPANESE:
        return kLangJapanese;
    case LANG_CHINESE:
        return kLangChinese;
    case LANG_SPANISH:
        return kLangSpanish;
    default:
        return kLangEnglish;
    }
}

std::string CurrentDirectory()
{
    char buffer[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::string(buffer, length);
}

LocalTime SystemNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace fenrow::platform
