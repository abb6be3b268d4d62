/*
 * Holds the platform parts that are the same on every system. It maps locale names to language
 * identifiers, and Now() calls a test clock when one is set and the system clock otherwise.
 */
#include "core/platform/Platform.h"

#include <atomic>
#include <cctype>

// The parts of the platform layer that are the same on every system.
namespace fenrow::platform {

namespace {

// Atomic, so a test can set or clear the clock while other threads call Now.
std::atomic<ClockFunction> g_clock{nullptr};

}  // namespace

int LanguageFromLocaleName(const std::string& localeName)
{
    std::string language;
    // Only the leading letters count, lower-cased: "ES-es" gives "es", while "C" gives "c", which
    // matches none.
    for (char c : localeName) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (language == "de")
        return kLangGerman;
    if (language == "en")
        return kLangEnglish;
    if (language == "fr")
        return kLangFrench;
    if (language == "it")
        return kLangItalian;
    if (language == "ja")
        return kLangJapanese;
    if (language == "zh")
        return kLangChinese;
    if (language == "es")
        return kLangSpanish;
    return 0;
}

LocalTime Now()
{
    if (const ClockFunction clock = g_clock.load())
        return clock();
    return SystemNow();
}

void SetClockForTesting(ClockFunction clock)
{
    g_clock.store(clock);
}

}  // namespace fenrow::platform
