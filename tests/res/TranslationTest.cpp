/*
 * Checks every translated table against the English one, key by key. Each language in kTranslated
 * must have its own table with exactly English's keys. Each text must keep English's placeholders,
 * line-break count, file-filter patterns and product name, and must differ from English unless an
 * allowance says otherwise. Placeholders and Joined turn texts into sorted, bracketed strings so
 * that a mismatch prints a readable list.
 */
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "tests/support/English.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// The language identifiers that must have their own tables. Each one instantiates every
// Translation test.
constexpr int kTranslated[] = {1031, 1036, 1040, 1041, 2052, 3082};

// printf conversions and positional markers such as [%1] must survive
// translation, or a formatted message loses or misreads its argument.
std::vector<std::string> Placeholders(const std::string& text)
{
    // Matches "%%", or a printf conversion with optional flags, width and precision ending in one
    // of the listed letters, or a positional marker of "%" and digits. "%03d" matches as a whole:
    // flag 0, width 3, conversion d. In "[%1]" the printf branch finds no letter after the 1, so
    // the digits branch matches "%1".
    static const std::regex pattern(R"(%(%|[-+ #0]*[0-9]*(\.[0-9]+)?[diouxXcsf]|[0-9]+))");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    // Sorting makes the comparison ignore the order of placeholders, so a translation may move
    // them within the sentence.
    std::sort(found.begin(), found.end());
    return found;
}

// Brackets make item boundaries visible in failure output: {"%d","%s"} gives "<%d><%s>". An empty
// list gives "", which the key checks compare against.
std::string Joined(const std::vector<std::string>& items)
{
    std::string result;
    for (const auto& item : items)
        result += "<" + item + ">";
    return result;
}

// The texts that are the same word in English and in that language, or that
// are not words at all.
const std::map<int, std::set<std::string>> kMayEqualEnglish = {
    {1031, {"104", "155", "156", "about.version", "common.button_ok"}},
    {1036, {"104", "107", "about.version", "common.button_ok"}},
    {1040, {"156", "common.button_ok"}},
    {1041, {"common.button_ok"}},
    {2052, {}},
    {3082, {"154", "a11y.error"}},
};
// These keys must read exactly as in English in every language. Numeric ids appear among Entries
// keys as decimal strings, as "57344" does here.
const std::set<std::string> kNeverTranslated = {"57344", "log.counter_initial"};

using fenrow::test::English;

class Translation : public testing::TestWithParam<int>
{
protected:
    const StringTable& Table() const { return StringTable::ForLanguage(GetParam()); }
};

TEST_P(Translation, IsTheLanguagesOwnTable)
{
    EXPECT_EQ(Table().Language(), GetParam());
    // A distinct address shows the language did not fall back to the English object.
    EXPECT_NE(&Table(), &English());
}

TEST_P(Translation, CarriesExactlyTheKeysOfEnglish)
{
    std::vector<std::string> missing;
    std::vector<std::string> extra;
    // Checked in both directions, so that a missing key and an extra key are each reported by
    // name.
    for (const auto& [key, text] : English().Entries()) {
        if (!Table().Has(key))
            missing.push_back(key);
    }
    for (const auto& [key, text] : Table().Entries()) {
        if (!English().Has(key))
            extra.push_back(key);
    }
    EXPECT_EQ(Joined(missing), "");
    EXPECT_EQ(Joined(extra), "");
}

TEST_P(Translation, KeepsPlaceholdersAndLineBreaks)
{
    for (const auto& [key, english] : English().Entries()) {
        const std::string translated = Table().Get(key);
        // The placeholders of each translation must match English's as a sorted list, so a lost or
        // added argument fails here.
        EXPECT_EQ(Joined(Placeholders(translated)), Joined(Placeholders(english))) << key;
        EXPECT_EQ(std::count(translated.begin(), translated.end(), '\n'),
                  std::count(english.begin(), english.end(), '\n'))
            << key;
        EXPECT_FALSE(translated.empty()) << key;
    }
}

TEST_P(Translation, FiltersKeepTheirPatterns)
{
    for (int id : {Ids::kFilterAllFiles, Ids::kFilterCsvFiles, Ids::kFilterLogFiles}) {
        const std::string english = English().Get(id);
        const std::string translated = Table().Get(id);
        const std::size_t englishBar = english.find('|');
        const std::size_t bar = translated.find('|');
        ASSERT_NE(bar, std::string::npos) << id;
        EXPECT_EQ(translated.substr(bar), english.substr(englishBar)) << id;
        // The description shows the same pattern in parentheses.
        const std::string pattern = english.substr(englishBar + 1, english.find('|', englishBar + 1) - englishBar - 1);
        const std::string description = translated.substr(0, bar);
        EXPECT_TRUE(description.ends_with(" (" + pattern + ")")) << id << ": " << description;
        // " (" + pattern + ")" is pattern.size() + 3 long, so the description needs at least one
        // character of its own before it.
        EXPECT_GT(description.size(), pattern.size() + 3) << id;
    }
}

TEST_P(Translation, ProductNameStaysUntranslated)
{
    EXPECT_EQ(Table().Get(Ids::kAppTitle), "Tesmara Fenrowtool");
    for (const auto& [key, english] : English().Entries()) {
        if (english.find("Tesmara Fenrowtool") != std::string::npos) {
            EXPECT_NE(Table().Get(key).find("Tesmara Fenrowtool"), std::string::npos) << key;
        }
    }
    EXPECT_NE(Table().Get("about.version").find("2.0.0.17"), std::string::npos);
}

// at() throws if a language in kTranslated lacks an entry in kMayEqualEnglish, which fails the
// case.
TEST_P(Translation, EveryOtherTextIsTranslated)
{
    const std::set<std::string>& allowed = kMayEqualEnglish.at(GetParam());
    for (const auto& [key, english] : English().Entries()) {
        const bool same = Table().Get(key) == english;
        if (kNeverTranslated.count(key)) {
            EXPECT_TRUE(same) << key;
        } else if (!allowed.count(key)) {
            EXPECT_FALSE(same) << key << " still reads \"" << english << "\"";
        }
    }
}

// These pairs differ in English and must not collapse into one text in translation.
TEST_P(Translation, CanSaveAndCannotSaveDiffer)
{
    EXPECT_NE(Table().Get(Ids::kCanSave), Table().Get(Ids::kCannotSave));
    EXPECT_NE(Table().Get(Ids::kMountFailed), Table().Get(Ids::kUnmountFailed));
    EXPECT_NE(Table().Get(Ids::kMounted), Table().Get(Ids::kNotMounted));
}

INSTANTIATE_TEST_SUITE_P(Languages, Translation, testing::ValuesIn(kTranslated));

TEST(TranslationCheck, PlaceholderScannerFindsWhatItMust)
{
    EXPECT_EQ(Joined(Placeholders("Camera control failed.[%1]")), "<%1>");
    // Expects "%03d" to count as one placeholder and "%%" to be counted too. The list comes back
    // sorted.
    EXPECT_EQ(Joined(Placeholders("%s (%03d) %d / %d 100%%")), "<%%><%03d><%d><%d><%s>");
    EXPECT_EQ(Joined(Placeholders("(80, 1024-65535)")), "");
}

}  // namespace
