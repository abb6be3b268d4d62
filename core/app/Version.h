#pragma once

#include <string>
#include <string_view>

// The program's version and the comparison that decides whether the user has
// to accept the agreement again.
namespace fenrow::app {

// The file version baked in by the build, "major.minor.build.revision".
inline constexpr std::string_view kFileVersion = FENROW_VERSION_TEXT;

// The file version as "%d.%d.%d.%d"; empty when the build gave none that
// parses as four numbers.
std::string GetFileVersionString();

// Compares the first n dot-separated fields of a and b as decimal numbers:
// -1 when a is lower, 1 when higher, 0 when equal, and 2 when either text has
// fewer than n fields or one of the compared fields is not a number. White
// space around a field is ignored, and an empty field reads as 0.
[[nodiscard]] int CompareVersion(std::string_view a, std::string_view b, int n);

}  // namespace fenrow::app
