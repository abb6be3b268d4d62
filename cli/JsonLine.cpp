#include "cli/JsonLine.h"

#include "core/log/LogEntry.h"

#include <cstdint>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF count as invalid).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    std::size_t length = 0;
    uint32_t min = 0;
    uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string JsonString(std::string_view text)
{
    std::string out;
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
        if (const std::size_t length = Utf8SequenceLength(text, i)) {
            out.append(text.substr(i, length));
            i += length;
        } else {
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
    line += row.icon == LogIcon::kError ? "\"error\"" : "\"information\"";
    line += ",\"time\":" + JsonString(row.timeText);
    line += ",\"host\":" + JsonString(row.host);
    line += ",\"message\":" + JsonString(row.message);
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

std::string FormatJsonLine(const LogRow& row, const std::string& file, int cameraRow, int line)
{
    std::string text = FormatJsonLine(row);
    text.pop_back();  // the closing brace
    text += ",\"file\":" + JsonString(file);
    text += ",\"row\":" + std::to_string(cameraRow);
    text += ",\"line\":" + std::to_string(line);
    text += '}';
    return text;
}
