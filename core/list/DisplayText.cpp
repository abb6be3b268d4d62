/*
 * Turns list bytes into displayable UTF-8. Each sequence that Utf8SequenceLength accepts is copied
 * as it is, and every other byte becomes the code point of the same value.
 */
#include "core/list/DisplayText.h"

std::string DisplayUtf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length > 0) {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
            continue;
        }
        // A stray byte 80..FF becomes the two-byte form of U+0080..U+00FF.
        const auto value = static_cast<unsigned char>(bytes.front());
        // Byte E9 gives C3 A9: C0|(E9>>6) is C3, and 80|(E9&3F) is A9.
        text.push_back(static_cast<char>(0xC0 | (value >> 6)));
        text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        bytes.remove_prefix(1);
    }
    return text;
}
