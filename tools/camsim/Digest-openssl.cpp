/*
 * Computes MD5 and random bytes through OpenSSL. Md5 runs a one-shot EVP digest and copies the
 * result out only when it is exactly 16 bytes. RandomBytes refuses sizes beyond int's range,
 * because RAND_bytes takes an int.
 */
#include "tools/camsim/Digest.h"

#include <algorithm>
#include <climits>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace camsim::detail {

bool Md5(std::string_view data, Md5Digest& digest)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out, &length, EVP_md5(), nullptr) != 1 || length != digest.size())
        return false;
    std::copy(out, out + length, digest.begin());
    return true;
}

bool RandomBytes(unsigned char* out, size_t size)
{
    return size <= INT_MAX && RAND_bytes(out, static_cast<int>(size)) == 1;
}

}  // namespace camsim::detail
