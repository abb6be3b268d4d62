#pragma once

#include "core/log/VisibleText.h"  // Utf8SequenceLength, which the log needs first

#include <string>
#include <string_view>

// Texts of the camera list are bytes, kept exactly as typed or read from a
// camera specification file, and sent to the camera unchanged. For display
// they become valid UTF-8: every well-formed UTF-8 sequence stays as it is,
// and every other byte stands for the Latin-1 character of the same value
// (a file saved in Latin-1 shows "é" for the byte E9). No byte is dropped or
// replaced by U+FFFD, so what the list shows always names the bytes it holds.
std::string DisplayUtf8(std::string_view bytes);
