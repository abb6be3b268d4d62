#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Appends count column widths read from the "LIST_WIDTH" table of the
// language (12 big-endian 16-bit values), starting at a byte offset. Bytes
// past the table's end read as 0, so reading past the end never fails.
void LoadListWidths(std::vector<int>& widths, int count, int offset, int languageId);

// The same over a given table, for tests and for tables of other origin.
void LoadListWidths(std::vector<int>& widths, int count, int offset, std::string_view table);

// The binary table (two bytes per value, most significant first) of the
// language's res/list_width/<language>.txt: decimal values 0 to 65535
// separated by blanks or line ends, "#" lines are comments. A language
// without a file of its own gets the English table; nullopt when there is
// none to be had.
std::optional<std::string> ListWidthTable(int languageId);

// Converts the text form above to the binary table; nullopt when a token is
// not such a value.
std::optional<std::string> ParseListWidthText(std::string_view text);
