#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// Every user-visible text, looked up by number (the string table) or by a
// stable key (texts of the windows: labels, buttons, headers). One table per
// language, read from res/strings/<language>.txt, which is compiled in.
//
// File format, UTF-8, one entry per line:
//   <number or key><TAB><text>
// "\n", "\t" and "\\" in the text stand for a line feed, a tab and a
// backslash. Lines starting with "#" and empty lines are ignored.
class StringTable
{
public:
    // The built-in table of a language; English for a language the program
    // does not carry. The tables live for the whole program.
    static const StringTable& ForLanguage(int languageId);

    // Parses a table in the file format above; nullopt when a line is
    // malformed.
    static std::optional<StringTable> Parse(std::string_view text, int languageId);

    int Language() const { return m_language; }

    // The text, or an empty text when the table has no such entry.
    std::string Get(int id) const;
    std::string Get(std::string_view key) const;

    bool Has(int id) const;
    bool Has(std::string_view key) const;

    // All keys, numbers written in decimal; for completeness checks.
    const std::map<std::string, std::string, std::less<>>& Entries() const { return m_entries; }

private:
    int m_language = 0;
    std::map<std::string, std::string, std::less<>> m_entries;
};
