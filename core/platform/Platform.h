#pragma once

#include <string>
#include <string_view>

// What the core takes from the operating system: the user's interface
// language, the current folder and the local time. One header; Platform.cpp
// holds what every system shares, and CMake picks Platform-posix.cpp or
// Platform-win32.cpp for the rest.
namespace fenrow::platform {

// Language identifiers of the seven languages the program carries.
inline constexpr int kLangGerman = 1031;
inline constexpr int kLangEnglish = 1033;
inline constexpr int kLangFrench = 1036;
inline constexpr int kLangItalian = 1040;
inline constexpr int kLangJapanese = 1041;
inline constexpr int kLangChinese = 2052;
inline constexpr int kLangSpanish = 3082;
// clang-format off
inline constexpr int kSupportedLanguages[] = {
    kLangGerman,
    kLangEnglish,
    kLangFrench,
    kLangItalian,
    kLangJapanese,
    kLangChinese,
    kLangSpanish,
};
// clang-format on

// Maps a locale name such as "de_DE.UTF-8", "ja", "zh_CN" or "es-ES" to one
// of the seven identifiers; 0 when the language is none of them.
int LanguageFromLocaleName(const std::string& localeName);

// The user's interface language from the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, in that order of precedence; on Windows the user's
// interface language setting), reduced to the seven languages; English when
// none of them is asked for. The command-line tool's; the desktop application
// asks Qt instead (UiLanguageFromSystemLocale).
int UiLanguageFromEnvironment();

// Our own texts (the string tables) are UTF-8; the log file carries them in
// the system's code page, which its readers expect. On Linux that is UTF-8
// already; on Windows it is the ANSI code page, where a character the code
// page lacks becomes "?", never a look-alike.
std::string ToSystemCodePage(std::string_view utf8);
// The reverse, for log text shown where UTF-8 is written (the command-line
// tool's standard error); on Linux the text as it is.
std::string FromSystemCodePage(std::string_view bytes);

// The process's current folder, or an empty text when it cannot be read.
std::string CurrentDirectory();

struct LocalTime
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local wall-clock time. Tests may replace the clock; nullptr restores
// the system's.
LocalTime Now();
// The system's own clock, behind Now(); one per system source.
LocalTime SystemNow();
using ClockFunction = LocalTime (*)();
void SetClockForTesting(ClockFunction clock);

}  // namespace fenrow::platform
