/*
 * Checks how a locale name becomes the language code the program carries, and, on POSIX, which
 * locale variable wins. LanguageFromLocaleName maps names that carry no language to 0.
 * UiLanguageFromEnvironment instead falls back to 1033, the code en_US maps to. The fixture clears
 * the four variables so that only what a test sets is seen.
 */
#include "core/platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// One table row: the locale name fed in and the code expected, 0 when no carried language matches.
struct LocaleCase
{
    const char* name;
    int language;
};

class LocaleName : public testing::TestWithParam<LocaleCase>
{
};

// The rows show that only the letters before '_', '-', '.' or '@' count, in any case: "ES_es" and
// "es-ES" both give 3082, while "deu" and "pt_BR" give 0.
TEST_P(LocaleName, MapsToTheCarriedLanguage)
{
    // Streaming the name makes a failure say which row broke.
    EXPECT_EQ(fenrow::platform::LanguageFromLocaleName(GetParam().name), GetParam().language) << GetParam().name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(All,
                         LocaleName,
                         testing::Values(LocaleCase{"de_DE.UTF-8", 1031},
                                         LocaleCase{"de", 1031},
                                         LocaleCase{"en_US.UTF-8", 1033},
                                         LocaleCase{"fr_CA", 1036},
                                         LocaleCase{"it_IT@euro", 1040},
                                         LocaleCase{"ja_JP", 1041},
                                         LocaleCase{"ja", 1041},
                                         LocaleCase{"zh_CN", 2052},
                                         LocaleCase{"es-ES", 3082},
                                         LocaleCase{"ES_es", 3082},
                                         LocaleCase{"pt_BR", 0},
                                         LocaleCase{"C", 0},
                                         LocaleCase{"POSIX", 0},
                                         LocaleCase{"", 0},
                                         LocaleCase{"deu", 0}));
// clang-format on

#ifndef _WIN32
// On Windows the language comes from the system's settings, not from the
// environment, so these cases are POSIX only.

// Sets the four locale variables for one test and puts the old values back.
class LocaleEnvironment : public testing::Test
{
protected:
    // All four variables are cleared for every test, so nothing set in the shell that runs the
    // tests can leak in.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // nullopt marks a variable that was unset, which differs from one set to an empty
            // string, so TearDown can restore either case exactly.
            m_saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }

    void TearDown() override
    {
        // m_saved follows kNames' order because SetUp pushed the values in that order.
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (m_saved[i])
                setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }

    static void Set(const char* name, const char* value) { setenv(name, value, 1); }

private:
    std::vector<std::optional<std::string>> m_saved;
};

// With all four variables unset, the lookup falls back to 1033.
TEST_F(LocaleEnvironment, NothingSetMeansEnglish)
{
    EXPECT_EQ(fenrow::platform::UiLanguageFromEnvironment(), 1033);
}

TEST_F(LocaleEnvironment, LangAlone)
{
    Set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(fenrow::platform::UiLanguageFromEnvironment(), 1031);
}

// LC_ALL is read before LC_MESSAGES and LANG, so its fr_FR gives 1036.
TEST_F(LocaleEnvironment, LcAllOverridesLcMessagesAndLang)
{
    Set("LANG", "de_DE.UTF-8");
    Set("LC_MESSAGES", "it_IT.UTF-8");
    Set("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(fenrow::platform::UiLanguageFromEnvironment(), 1036);
}

TEST_F(LocaleEnvironment, LcMessagesOverridesLang)
{
    Set("LANG", "es_ES.UTF-8");
    Set("LC_MESSAGES", "it_IT.UTF-8");
    EXPECT_EQ(fenrow::platform::UiLanguageFromEnvironment(), 1040);
}

// An empty LC_ALL counts as unset, so the lookup goes on to LANG.
TEST_F(LocaleEnvironment, EmptyLcAllIsSkipped)
{
    Set("LC_ALL", "");
    Set("LANG", "es_ES.UTF-8");
    EXPECT_EQ(fenrow::platform::UiLanguageFromEnvironment(), 3082);
}

// LANGUAGE beats LANG. In its list, pt_BR maps to 0 and is skipped, ja_JP gives 1041, and "de" is
// never reached.
TEST_F(LocaleEnvironment, LanguageListTakesTheFirstCarriedEntry)
{
    Set("LANG", "en_US.UTF-8");
    Set("LANGUAGE", "pt_BR:ja_JP:de");
    EXPECT_EQ(fenrow::platform::UiLanguageFromEnvironment(), 1041);
}

// When the locale is C, LANGUAGE is ignored and the result is the fallback 1033, not zh_CN's 2052.
TEST_F(LocaleEnvironment, LanguageListIsIgnoredForTheCLocale)
{
    Set("LANG", "C");
    Set("LANGUAGE", "zh_CN");
    EXPECT_EQ(fenrow::platform::UiLanguageFromEnvironment(), 1033);
}

// Unlike LanguageFromLocaleName, which gives 0 here, the environment lookup falls back to 1033.
TEST_F(LocaleEnvironment, UncarriedLanguageMeansEnglish)
{
    Set("LANG", "pt_BR.UTF-8");
    EXPECT_EQ(fenrow::platform::UiLanguageFromEnvironment(), 1033);
}

TEST_F(LocaleEnvironment, ChineseFromLang)
{
    Set("LANG", "zh_CN.UTF-8");
    EXPECT_EQ(fenrow::platform::UiLanguageFromEnvironment(), 2052);
}

#endif  // _WIN32

}  // namespace
