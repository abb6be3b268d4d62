#pragma once

#include <string_view>
#include <vector>

// Appends count column widths read from the "LIST_WIDTH" table of the
// language (12 big-endian 16-bit values), starting at a byte offset. Bytes
// past the table's end read as 0, so reading past the end never fails.
void LoadListWidths(std::vector<int>& widths, int count, int offset, int languageId);

// The same over a given table, for tests and for tables of other origin.
void LoadListWidths(std::vector<int>& widths, int count, int offset, std::string_view table);
