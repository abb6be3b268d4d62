#include "core/platform/Platform.h"

#include <windows.h>

namespace fenrow::platform {

int UserUiLanguage()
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
