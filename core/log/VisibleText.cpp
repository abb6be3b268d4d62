/*
 * Rewrites text so that control characters appear as \xNN escapes, reading it one character at a
 * time. VisibleText handles ASCII bytes itself and asks Utf8SequenceLength how long a multibyte
 * sequence is. Only a well-formed sequence is checked against the C1 and separator set by
 * IsUnicodeControlOrBreak. A byte that starts no sequence is copied alone, and reading goes on
 * from the next byte.
 */
#include "core/log/VisibleText.h"

#include <cstdint>
#include <cstdio>

namespace {

void AppendEscaped(std::string& out, std::string_view bytes)
{
    for (const char ch : bytes) {
        char escaped[8];
        // Each byte becomes four characters, which with the terminator fit the buffer: 0x1B gives
        // "\x1B".
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<uint8_t>(ch));
        out += escaped;
    }
}

// U+0080 to U+009F, U+2028 and U+2029, given a well-formed sequence.
bool IsUnicodeControlOrBreak(std::string_view sequence)
{
    const auto byte = [&sequence](std::size_t i) { return static_cast<uint8_t>(sequence[i]); };
    if (sequence.size() == 2)
        return byte(0) == 0xC2 && byte(1) <= 0x9F;
    if (sequence.size() == 3)
        return byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9);
    return false;
}

}  // namespace

std::string VisibleText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto c = static_cast<uint8_t>(text.front());
        if (c == '\\') {
            out += "\\\\";
            text.remove_prefix(1);
            continue;
        }
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                AppendEscaped(out, text.substr(0, 1));
            else
                out += text.front();
            text.remove_prefix(1);
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text);
        // A lead byte such as 0xE9 followed by an ASCII byte gives 0, so it is kept as it is and
        // the ASCII byte is read on its own next round.
        if (length == 0) {
            out += text.front();
            text.remove_prefix(1);
            continue;
        }
        const std::string_view sequence = text.substr(0, length);
        if (IsUnicodeControlOrBreak(sequence))
            AppendEscaped(out, sequence);
        else
            out += sequence;
        text.remove_prefix(length);
    }
    return out;
}

std::size_t Utf8SequenceLength(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // Second-byte bounds rule out overlong forms, surrogates (ED A0..BF) and
    // values past U+10FFFF (F4 90..).
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 is an overlong form: low becomes 0xA0, and 0x80 falls below it, so the result
        // is 0. ED A0 80, a surrogate, fails the same way through high.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // Checked before byte(1) is read, so every read stays inside bytes.
    if (bytes.size() < length)
        return 0;
    if (byte(1) < low || byte(1) > high)
        return 0;
    // The bounds apply to the second byte alone; the later bytes need only the 10xxxxxx pattern.
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}
