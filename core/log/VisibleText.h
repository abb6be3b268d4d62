#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text with every character that could steer a terminal or a reader
// shown as \xNN per byte, so that a host name from a camera file can never
// move a terminal's cursor, nor start a line or a field of its own in the
// log file: the C0 controls and DEL, and the UTF-8 forms of the C1 controls
// (U+0080 to U+009F) and of the line and paragraph separators (U+2028,
// U+2029). A backslash becomes \\, so the escaping can be undone: "\x0D" as
// typed and a real CR differ.
//
// A byte that starts no well-formed UTF-8 sequence stays as it is. The log
// file's own texts are in the system's code page (on Windows, CP1252 or
// CP932, say), where a host name from a camera file saved in that code page
// is such bytes, and they are characters there (CP1252's "€", CP932's lead
// bytes); in UTF-8 they are no control either.
std::string VisibleText(std::string_view text);

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0 when
// the first byte starts none (a stray continuation byte, an overlong form,
// a surrogate, a value past U+10FFFF or a cut-off sequence).
std::size_t Utf8SequenceLength(std::string_view bytes);
