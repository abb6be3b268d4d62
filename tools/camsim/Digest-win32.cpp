#include "tools/camsim/Digest.h"

#include <windows.h>

#include <bcrypt.h>
#include <climits>

namespace camsim::detail {

namespace {

// Opened once and kept for the life of the process; CNG allows one provider
// handle to hash on many threads at once.
BCRYPT_ALG_HANDLE Md5Provider()
{
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE handle = nullptr;
        if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&handle, BCRYPT_MD5_ALGORITHM, nullptr, 0)))
            return BCRYPT_ALG_HANDLE{nullptr};
        return handle;
    }();
    return provider;
}

}  // namespace

bool Md5(std::string_view data, Md5Digest& digest)
{
    BCRYPT_ALG_HANDLE provider = Md5Provider();
    if (!provider || data.size() > ULONG_MAX)
        return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!BCRYPT_SUCCESS(::BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0)))
        return false;
    // CNG takes non-const input buffers but does not write to them.
    auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(data.data()));
    const bool ok = BCRYPT_SUCCESS(::BCryptHashData(hash, input, static_cast<ULONG>(data.size()), 0)) &&
                    BCRYPT_SUCCESS(::BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    ::BCryptDestroyHash(hash);
    return ok;
}

bool RandomBytes(unsigned char* out, size_t size)
{
    return size <= ULONG_MAX &&
           BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, out, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace camsim::detail
