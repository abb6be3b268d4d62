#include "core/res/StringTable.h"

#include "core/platform/Platform.h"
#include "res/EmbeddedResources.h"

#include <memory>
#include <mutex>
#include <string>

namespace {

bool IsKeyByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// A key is either a decimal number as Get(int) writes it (no sign, no leading
// zero) or a dotted name; anything else would be a key no lookup can reach.
bool IsValidKey(std::string_view key)
{
    if (key.empty())
        return false;
    if (key.front() >= '0' && key.front() <= '9') {
        if (key.size() > 1 && key.front() == '0')
            return false;
        for (char c : key) {
            if (c < '0' || c > '9')
                return false;
        }
        return key.size() <= 10;
    }
    for (char c : key) {
        if (!IsKeyByte(c))
            return false;
    }
    return true;
}

std::optional<std::string> Unescape(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t')
            return std::nullopt;  // a second tab means the line is not one entry
        if (c != '\\') {
            result += c;
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case '\\':
            result += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return result;
}

std::string ResourceName(int languageId)
{
    return "strings/" + std::to_string(languageId) + ".txt";
}

bool IsCarried(int languageId)
{
    for (int id : fenrow::platform::kSupportedLanguages) {
        if (id == languageId)
            return true;
    }
    return false;
}

}  // namespace

std::optional<StringTable> StringTable::Parse(std::string_view text, int languageId)
{
    StringTable table;
    table.m_language = languageId;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Files edited on Windows keep their CR LF line ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = line.substr(0, tab);
        if (!IsValidKey(key))
            return std::nullopt;
        std::optional<std::string> value = Unescape(line.substr(tab + 1));
        if (!value)
            return std::nullopt;
        // A key given twice is an editing slip; refusing it beats guessing
        // which of the two texts was meant.
        if (!table.m_entries.emplace(std::string(key), std::move(*value)).second)
            return std::nullopt;
    }
    return table;
}

const StringTable& StringTable::ForLanguage(int languageId)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<const StringTable>> cache;

    const int language = IsCarried(languageId) ? languageId : fenrow::platform::kLangEnglish;
    std::lock_guard lock(mutex);
    if (auto found = cache.find(language); found != cache.end())
        return *found->second;

    std::optional<StringTable> parsed = Parse(fenrow::res::Find(ResourceName(language)), language);
    if (!parsed && language != fenrow::platform::kLangEnglish) {
        // A broken built-in table is a build fault; English keeps the program usable.
        parsed = Parse(fenrow::res::Find(ResourceName(fenrow::platform::kLangEnglish)), fenrow::platform::kLangEnglish);
    }
    if (!parsed) {
        parsed = StringTable();
        parsed->m_language = fenrow::platform::kLangEnglish;
    }
    auto& slot = cache[language];
    slot = std::make_unique<const StringTable>(std::move(*parsed));
    return *slot;
}

std::string StringTable::Get(int id) const
{
    return Get(std::to_string(id));
}

std::string StringTable::Get(std::string_view key) const
{
    if (auto found = m_entries.find(key); found != m_entries.end())
        return found->second;
    return {};
}

bool StringTable::Has(int id) const
{
    return Has(std::to_string(id));
}

bool StringTable::Has(std::string_view key) const
{
    return m_entries.find(key) != m_entries.end();
}
