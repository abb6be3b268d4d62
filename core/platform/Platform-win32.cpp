#include "core/platform/Platform.h"
#include "core/platform/WideText.h"

#include <windows.h>

namespace fenrow::platform {

std::string ToSystemCodePage(std::string_view utf8)
{
    return ToCodePage(utf8, ::GetACP());
}

std::string FromSystemCodePage(std::string_view bytes)
{
    return FromCodePage(bytes, ::GetACP());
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
    // In UTF-8 like every path the program keeps; the ANSI call would turn a
    // folder name outside the code page into "?".
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return {};
    std::wstring buffer(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0 || length >= needed)
        return {};
    buffer.resize(length);
    return FromWide(buffer);
}

LocalTime SystemNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace fenrow::platform
