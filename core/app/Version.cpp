/*
 * Parses dot-separated version texts field by field. SplitFields cuts the text at each dot, and
 * FieldNumber reads a trimmed field as a decimal number. Both the build's version check and
 * CompareVersion work on those numbers.
 */
#include "core/app/Version.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace fenrow::app {

namespace {

// Empty text gives one empty field, and a leading, doubled or trailing dot gives an empty field
// too: "1..2" gives three fields.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A field as a number; nullopt for anything but digits (after trimming).
// Numbers that do not fit are invalid too, rather than wrapping round and
// comparing wrongly.
std::optional<unsigned long long> FieldNumber(std::string_view field)
{
    while (!field.empty() && IsBlank(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && IsBlank(field.back()))
        field.remove_suffix(1);
    unsigned long long value = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // value * 10 + digit stays within range exactly when value is at most (max - digit) / 10.
        if (value > (~0ULL - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::string GetFileVersionString()
{
    const std::vector<std::string_view> fields = SplitFields(kFileVersion);
    if (fields.size() != 4)
        return {};
    unsigned long long parts[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        const auto number = FieldNumber(fields[i]);
        // The version record held 16-bit words.
        if (!number || fields[i].empty() || *number > 0xFFFF)
            return {};
        parts[i] = *number;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(parts[0]), static_cast<int>(parts[1]),
                  static_cast<int>(parts[2]), static_cast<int>(parts[3]));
    return text;
}

int CompareVersion(std::string_view a, std::string_view b, int n)
{
    const std::vector<std::string_view> fieldsA = SplitFields(a);
    const std::vector<std::string_view> fieldsB = SplitFields(b);
    // Fields after the nth are not compared: with n = 2, "1.2.9" against "1.3" gives -1 at the
    // second field.
    if (n < 0 || fieldsA.size() < static_cast<size_t>(n) || fieldsB.size() < static_cast<size_t>(n))
        return 2;
    for (int i = 0; i < n; ++i) {
        const auto numberA = FieldNumber(fieldsA[i]);
        const auto numberB = FieldNumber(fieldsB[i]);
        // A non-number reached before any difference gives 2; one after a difference is never
        // read.
        if (!numberA || !numberB)
            return 2;
        if (*numberA < *numberB)
            return -1;
        if (*numberA > *numberB)
            return 1;
    }
    return 0;
}

}  // namespace fenrow::app
