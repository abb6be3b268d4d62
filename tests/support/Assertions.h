#pragma once

namespace fenrow::test {

// True where the code's assert()s are checked: a debug build (and so the
// sanitizer build), which leaves NDEBUG undefined. A test that shows an
// assertion stopping the program runs only there.
#if defined(NDEBUG)
inline constexpr bool kAssertionsChecked = false;
#else
inline constexpr bool kAssertionsChecked = true;
#endif

inline constexpr const char* kNoAssertionsInReleaseBuild = "assertions are checked in debug builds only";

}  // namespace fenrow::test
