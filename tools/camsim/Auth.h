#pragma once

// Credentials checks of the simulated cameras: Basic, and Digest with MD5 and
// qop="auth" (RFC 7616 in its MD5 form, as cameras of this kind speak it).

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace camsim::detail {

std::string Md5Hex(std::string_view data);
std::string RandomHex(size_t bytes);
bool Base64Decode(std::string_view in, std::string& out);

// The parameters of a Digest Authorization value: name=token or
// name="quoted string" pairs separated by commas. Names are lower-cased.
std::map<std::string, std::string> ParseAuthParams(std::string_view params);

// The nonces one camera handed out, with the highest nonce count seen for
// each, so that a replayed or forged response is refused. Bounded: the oldest
// nonces are forgotten first. Not thread-safe; the owner locks.
class DigestNonces
{
public:
    std::string Issue();
    // True when nonce was issued here and nc is higher than any count seen
    // with it (singleUse: when none was seen, as a camera that insists on a
    // fresh challenge per request has it); records nc. Call only after the
    // response itself checked out.
    [[nodiscard]] bool Consume(const std::string& nonce, uint32_t nc, bool singleUse = false);
    bool Known(const std::string& nonce) const;

private:
    static constexpr size_t kMaxNonces = 4096;
    std::map<std::string, uint32_t> m_lastCount;
    std::deque<std::string> m_order;
};

struct Credentials
{
    std::string account;
    std::string password;
    std::string realm;
};

// authorization is the whole Authorization header value. A Digest answer may
// name the request target as sent or, for an absolute URI, its path and query
// (origin).
[[nodiscard]] bool CheckBasic(std::string_view authorization, const Credentials& creds);
[[nodiscard]] bool CheckDigest(std::string_view authorization, std::string_view method, std::string_view target,
                               std::string_view origin, const Credentials& creds, DigestNonces& nonces,
                               bool singleUse = false);
// stale: the challenge says stale=true, as to an answer on an expired nonce.
std::string DigestChallenge(const std::string& realm, const std::string& nonce, bool stale = false);
std::string BasicChallenge(const std::string& realm);

}  // namespace camsim::detail
