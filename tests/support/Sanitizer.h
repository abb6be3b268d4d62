#pragma once

namespace fenrow::test {

// True in a build with AddressSanitizer, whose shadow memory takes terabytes
// of address space: a test that limits a process's address space cannot
// run the process there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

inline constexpr const char* kNoAddressSpaceLimitUnderSanitizer =
    "AddressSanitizer's shadow memory does not fit an address-space limit";

// True in the build with the sanitizers. Their runtime checks whether memory
// is readable through a pipe of its own: with no descriptor left, it takes a
// sound object for a broken one and reports a fault that is not there.
#if defined(FENROW_SANITIZERS)
inline constexpr bool kSanitizers = true;
#else
inline constexpr bool kSanitizers = false;
#endif

inline constexpr const char* kNoDescriptorShortageUnderSanitizers =
    "the sanitizers' runtime needs a descriptor of its own to check memory";

}  // namespace fenrow::test
