/*
 * POSIX side of the platform layer. The code-page conversions return the text unchanged, since the
 * system's texts are taken as UTF-8 here. The interface language is read from the locale
 * environment variables, and the time from localtime_r.
 */
#include "core/platform/Platform.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <limits.h>
#include <unistd.h>

namespace fenrow::platform {

std::string ToSystemCodePage(std::string_view utf8)
{
    return std::string(utf8);
}

std::string FromSystemCodePage(std::string_view bytes)
{
    return std::string(bytes);
}

int UiLanguageFromEnvironment()
{
    // LANGUAGE is a colon-separated list of preferences; the first carried
    // language wins. It is ignored for the "C" locale, as gettext does.
    const char* lcAll = std::getenv("LC_ALL");
    const char* lcMessages = std::getenv("LC_MESSAGES");
    const char* lang = std::getenv("LANG");
    // LC_ALL when it is set and not empty, else LC_MESSAGES on the same terms, else LANG, which
    // may be empty or unset.
    const char* effective = (lcAll && *lcAll) ? lcAll : (lcMessages && *lcMessages) ? lcMessages : lang;
    const bool cLocale =
        !effective || !*effective || std::string(effective) == "C" || std::string(effective) == "POSIX";

    if (const char* preferences = std::getenv("LANGUAGE"); preferences && *preferences && !cLocale) {
        std::string list = preferences;
        std::size_t start = 0;
        // Items are tried in order: LANGUAGE="pt:fr_FR" gives 0 for "pt" and then French for
        // "fr_FR". An empty item, as between "::", gives 0 and is passed over.
        while (start <= list.size()) {
            const std::size_t end = list.find(':', start);
            const std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (const int id = LanguageFromLocaleName(item))
                return id;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    if (effective) {
        if (const int id = LanguageFromLocaleName(effective))
            return id;
    }
    return kLangEnglish;
}

std::string CurrentDirectory()
{
    char buffer[PATH_MAX];
    // getcwd fails for a path longer than PATH_MAX, which yields the empty text.
    if (!getcwd(buffer, sizeof buffer))
        return {};
    return buffer;
}

LocalTime SystemNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted into calendar numbers.
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace fenrow::platform
