#include "core/camera/SettingsQuery.h"

namespace {

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

}  // namespace

// Every line is one entry: the name before the first '=' and the value after
// it, or the whole line with the empty value when there is no '=' or it
// comes first. Nothing is trimmed; a later line wins over an earlier one.
void SettingsQuery::ParseSettings(SettingsMap& map, std::string_view text)
{
    std::size_t pos = 0;
    const std::size_t end = text.size();
    while (true) {
        while (pos < end && IsLineBreak(text[pos]))
            ++pos;
        if (pos >= end)
            break;
        std::size_t lineEnd = pos;
        while (lineEnd < end && !IsLineBreak(text[lineEnd]))
            ++lineEnd;
        const std::string_view line = text.substr(pos, lineEnd - pos);
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && equals != 0)
            map[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
        else
            map[std::string(line)] = std::string();
        pos = lineEnd + 1;
    }
    // The scan always ends on an empty line, which is an entry like any other.
    map[std::string()] = std::string();
}
