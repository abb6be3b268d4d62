/*
 * Builds the binary list-width table from its text form and reads column widths out of it.
 * ListWidthTable finds a language's embedded text, falling back to English, and ParseListWidthText
 * packs each decimal value into two bytes, most significant first. LoadListWidths then reads
 * consecutive byte pairs from a byte offset, and ByteAt turns any read outside the table into 0.
 */
#include "core/res/ListWidths.h"

#include "core/platform/Platform.h"
#include "res/EmbeddedResources.h"

#include <cstdint>

namespace {

int ByteAt(std::string_view table, int64_t offset)
{
    // A negative offset is out of range as well and also reads 0.
    if (offset < 0 || offset >= static_cast<int64_t>(table.size()))
        return 0;
    return static_cast<unsigned char>(table[static_cast<std::size_t>(offset)]);
}

}  // namespace

std::optional<std::string> ParseListWidthText(std::string_view text)
{
    std::string table;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t lineEnd = text.find('\n', position);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(position, lineEnd - position);
        position = lineEnd + 1;
        // Only a "#" in the first column marks a comment; a line indented before its "#" fails to
        // parse.
        if (!line.empty() && line.front() == '#')
            continue;
        std::size_t i = 0;
        while (i < line.size()) {
            if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
                ++i;
                continue;
            }
            uint32_t value = 0;
            std::size_t digits = 0;
            for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
                value = value * 10 + static_cast<uint32_t>(line[i] - '0');
                // Checked after each digit, so "65536" fails at its last digit; leading zeros
                // pass, "007" is 7.
                if (value > 0xFFFF)
                    return std::nullopt;
            }
            // A token such as "12a" is rejected as a whole.
            const bool separated = i == line.size() || line[i] == ' ' || line[i] == '\t' || line[i] == '\r';
            if (digits == 0 || !separated)
                return std::nullopt;
            // For example, 300 becomes the bytes 0x01 and 0x2C.
            table += static_cast<char>(value >> 8);
            table += static_cast<char>(value & 0xFF);
        }
    }
    return table;
}

std::optional<std::string> ListWidthTable(int languageId)
{
    const std::string name = "list_width/" + std::to_string(languageId) + ".txt";
    if (fenrow::res::Exists(name))
        return ParseListWidthText(fenrow::res::Find(name));
    // The system picked the neutral version for a language without its own.
    if (languageId != fenrow::platform::kLangEnglish)
        return ListWidthTable(fenrow::platform::kLangEnglish);
    return std::nullopt;
}

void LoadListWidths(std::vector<int>& widths, int count, int offset, int languageId)
{
    // A table that cannot be had appends nothing, as an unreadable resource did.
    if (const std::optional<std::string> table = ListWidthTable(languageId))
        LoadListWidths(widths, count, offset, std::string_view(*table));
}

void LoadListWidths(std::vector<int>& widths, int count, int offset, std::string_view table)
{
    int64_t position = offset;
    // Value k sits at byte offset + 2k; offset 4 with count 2 reads bytes 4 to 7.
    for (int i = 0; i < count; ++i, position += 2)
        widths.push_back(ByteAt(table, position) * 256 + ByteAt(table, position + 1));
}
