#pragma once

#include <cstdint>
#include <string_view>

// The decimal number at the start of text, read as the C library's atoi reads
// one (leading white space, an optional sign, digits up to the first
// non-digit; none gives 0), but never past the end of text and with the
// value held at the limits of int32_t instead of overflowing.
int32_t ReadDecimalField(std::string_view text);

// The decimal number that starts offset bytes into text; 0 when text is
// shorter.
int32_t ReadDecimalFieldAt(std::string_view text, std::size_t offset);
