#pragma once

#include <string>
#include <string_view>

// The text with control bytes (below 0x20, and 0x7F) shown as \xNN, so that
// a host name from a camera file can never move a terminal's cursor, nor
// start a line or a field of its own in the log file.
std::string VisibleText(std::string_view text);
