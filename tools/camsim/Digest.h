#pragma once

// The simulator's digests and random numbers, from the system's own crypto:
// OpenSSL on Linux, CNG (bcrypt) on Windows.

#include <array>
#include <cstddef>
#include <string_view>

namespace camsim::detail {

using Md5Digest = std::array<unsigned char, 16>;

// The MD5 of data; false when the crypto library failed.
[[nodiscard]] bool Md5(std::string_view data, Md5Digest& digest);

// Fills size bytes at out from the system's random generator; false when it
// failed.
[[nodiscard]] bool RandomBytes(unsigned char* out, size_t size);

}  // namespace camsim::detail
