#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text with every byte that could steer a terminal or a reader shown as
// \xNN, so that a host name from a camera file can never move a terminal's
// cursor, nor start a line or a field of its own in the log file: the C0
// controls and DEL, the C1 controls (U+0080 to U+009F) and the line and
// paragraph separators (U+2028, U+2029) byte by byte, and every byte that
// starts no well-formed UTF-8 sequence (alone, 0x80 to 0x9F would be C1
// controls to a terminal that reads 8-bit text). A backslash becomes \\, so
// the escaping can be undone: "\x0D" as typed and a real CR differ.
std::string VisibleText(std::string_view text);

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0 when
// the first byte starts none (a stray continuation byte, an overlong form,
// a surrogate, a value past U+10FFFF or a cut-off sequence).
std::size_t Utf8SequenceLength(std::string_view bytes);
