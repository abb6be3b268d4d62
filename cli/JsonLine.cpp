#include "cli/JsonLine.h"

#include "core/list/DisplayText.h"
#include "core/log/LogEntry.h"

#include <cstdint>
#include <cstdio>

namespace {

// The code point of a well-formed UTF-8 sequence of two or three bytes; 0
// for any other length, which none of the escaped points has.
uint32_t CodePoint(std::string_view sequence)
{
    // The byte goes through uint8_t first, so a signed char of 0x80 or more does not sign-extend
    // into the high bits.
    const auto byte = [&sequence](std::size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(sequence[i])); };
    if (sequence.size() == 2)
        return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    if (sequence.size() == 3)
        return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    return 0;
}

}  // namespace

std::string JsonString(std::string_view text)
{
    std::string out;
    // The 2 covers the quotes; escapes can still grow the string past this.
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            // clang-format off
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
            }
            // clang-format on
            ++i;
            continue;
        }
        // A zero length sends the byte to the replacement branch below.
        if (const std::size_t length = Utf8SequenceLength(text.substr(i))) {
            // The C1 controls and the line and paragraph separators, which
            // JSON allows raw, steer a terminal or end a JavaScript line.
            const uint32_t point = CodePoint(text.substr(i, length));
            if ((point >= 0x80 && point <= 0x9F) || point == 0x2028 || point == 0x2029) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(point));
                out += escaped;
            } else {
                out.append(text.substr(i, length));
            }
            i += length;
        } else {
            // A bad byte yields one replacement each, and decoding resumes at the very next byte.
            out += "\\ufffd";
            ++i;
        }
    }
    out += '"';
    return out;
}

std::string FormatJsonLine(const LogRow& row)
{
    std::string line = "{\"code\":" + std::to_string(static_cast<int32_t>(row.code));
    line += ",\"kind\":";
    // Any icon other than kError is written as information.
    line += row.icon == LogIcon::kError ? "\"error\"" : "\"information\"";
    line += ",\"time\":" + JsonString(row.timeText);
    line += ",\"host\":" + JsonString(row.host);
    line += ",\"message\":" + JsonString(row.message);
    // A nonempty details[0] gates both fields; every later element goes into modes, empty ones
    // included.
    if (!row.details[0].empty()) {
        line += ",\"capacity\":" + JsonString(row.details[0]);
        line += ",\"modes\":[";
        for (std::size_t k = 1; k < row.details.size(); ++k) {
            if (k > 1)
                line += ',';
            line += JsonString(row.details[k]);
        }
        line += ']';
    }
    line += '}';
    return line;
}

std::string FormatJsonLine(const LogRow& row, const std::string& file, int cameraRow, int line, bool givenUp)
{
    std::string text = FormatJsonLine(row);
    // This relies on the plain object always ending in '}'.
    text.pop_back();  // the closing brace
    text += ",\"file\":" + JsonString(file);
    text += ",\"row\":" + std::to_string(cameraRow);
    text += ",\"line\":" + std::to_string(line);
    if (givenUp)
        text += ",\"given_up\":true";
    text += '}';
    return text;
}
