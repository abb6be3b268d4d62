/*
 * Checks the Authorization header of a simulated camera's request. CheckBasic decodes the Base64
 * after the scheme name and compares it with account:password. CheckDigest parses the Digest
 * parameters, recomputes the MD5 response and only then lets DigestNonces record the nonce count.
 * DigestNonces is the state shared between Issue, whose nonce a challenge from DigestChallenge
 * carries, and the later checks; it does no locking of its own.
 */
#include "tools/camsim/Auth.h"

#include "tools/camsim/Digest.h"
#include "tools/camsim/HttpMessage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>

namespace camsim::detail {

namespace {

std::string ToHex(const unsigned char* data, size_t size)
{
    // Each byte becomes two lower-case digits, high half first: 0xA5 gives "a5", so the output is
    // twice the input length.
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// Constant-time comparison: the simulator should not teach timing leaks.
bool SameBytes(std::string_view a, std::string_view b)
{
    // Only a length difference returns early; equal lengths are always scanned to the end.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::string Md5Hex(std::string_view data)
{
    Md5Digest digest;
    // An empty string stands for a failed hash.
    if (!Md5(data, digest))
        return {};
    return ToHex(digest.data(), digest.size());
}

std::string RandomHex(size_t bytes)
{
    std::string raw(bytes, '\0');
    auto* p = reinterpret_cast<unsigned char*>(raw.data());
    // When RandomBytes reports failure, std::random_device fills the bytes instead; either way the
    // result has 2 * bytes hex digits.
    if (!RandomBytes(p, bytes)) {
        std::random_device device;
        for (auto& c : raw)
            c = static_cast<char>(device());
    }
    return ToHex(p, bytes);
}

bool Base64Decode(std::string_view in, std::string& out)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    // Trailing blanks are dropped, and the rest must come in whole groups of four characters, so
    // empty input succeeds with an empty out.
    while (!in.empty() && (in.back() == ' ' || in.back() == '\t'))
        in.remove_suffix(1);
    if (in.size() % 4 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = in[i + k];
            // '=' counts only in the last group, at its third or fourth place; any character after
            // one fails, so "QQ=A" is refused.
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if (pad > 0 || (v[k] = value(c)) < 0) {
                return false;
            }
        }
        // Four 6-bit values make 24 bits, and each '=' drops one low byte: "QQ==" gives one byte,
        // "QUI=" two.
        uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        out += static_cast<char>((n >> 16) & 255);
        if (pad < 2)
            out += static_cast<char>((n >> 8) & 255);
        if (pad < 1)
            out += static_cast<char>(n & 255);
    }
    return true;
}

std::map<std::string, std::string> ParseAuthParams(std::string_view s)
{
    std::map<std::string, std::string> params;
    size_t i = 0;
    while (i < s.size()) {
        // Commas and blanks between pairs are skipped, so a name starts at a non-separator and
        // each pass moves on.
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ','))
            ++i;
        size_t nameStart = i;
        while (i < s.size() && s[i] != '=' && s[i] != ',' && s[i] != ' ')
            ++i;
        std::string name(s.substr(nameStart, i - nameStart));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        while (i < s.size() && s[i] == ' ')
            ++i;
        std::string value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && s[i] == ' ')
                ++i;
            // A quoted value runs to the next unescaped quote, and a backslash keeps the character
            // after it, so name="a\"b" gives a"b; without a closing quote the value takes the
            // rest.
            if (i < s.size() && s[i] == '"') {
                ++i;
                while (i < s.size() && s[i] != '"') {
                    if (s[i] == '\\' && i + 1 < s.size())
                        ++i;
                    value += s[i++];
                }
                if (i < s.size())
                    ++i;  // closing quote
            } else {
                // An unquoted value runs to the next comma, with trailing blanks cut.
                size_t valueStart = i;
                while (i < s.size() && s[i] != ',')
                    ++i;
                value = std::string(s.substr(valueStart, i - valueStart));
                while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                    value.pop_back();
            }
        }
        // A name without '=' is stored with an empty value; a repeated name keeps its last value.
        if (!name.empty())
            params[name] = value;
    }
    return params;
}

std::string DigestNonces::Issue()
{
    std::string nonce = RandomHex(16);
    // A fresh nonce starts at count 0, so Consume needs an nc of at least 1.
    m_lastCount[nonce] = 0;
    m_order.push_back(nonce);
    // First in, first out: the 4097th Issue forgets the oldest nonce, and answers on that nonce
    // then fail Known.
    while (m_order.size() > kMaxNonces) {
        m_lastCount.erase(m_order.front());
        m_order.pop_front();
    }
    return nonce;
}

bool DigestNonces::Known(const std::string& nonce) const
{
    return m_lastCount.count(nonce) != 0;
}

bool DigestNonces::Consume(const std::string& nonce, uint32_t nc, bool singleUse)
{
    auto it = m_lastCount.find(nonce);
    // nc must rise strictly: after nc 1, another 1 fails and 2 succeeds; with singleUse, any
    // second use fails however high nc is.
    if (it == m_lastCount.end() || nc <= it->second || (singleUse && it->second != 0))
        return false;
    it->second = nc;
    return true;
}

bool CheckBasic(std::string_view authorization, const Credentials& creds)
{
    authorization = TrimLeft(authorization);
    if (!StartsWithNoCase(authorization, "basic "))
        return false;
    std::string decoded;
    // substr(6) drops "basic " with its case as sent; blanks after it are allowed.
    if (!Base64Decode(TrimLeft(authorization.substr(6)), decoded))
        return false;
    return SameBytes(decoded, creds.account + ":" + creds.password);
}

bool CheckDigest(std::string_view authorization, std::string_view method, std::string_view target,
                 std::string_view origin, const Credentials& creds, DigestNonces& nonces, bool singleUse)
{
    authorization = TrimLeft(authorization);
    if (!StartsWithNoCase(authorization, "digest "))
        return false;
    auto p = ParseAuthParams(authorization.substr(7));
    auto get = [&p](const char* name) -> std::string {
        auto it = p.find(name);
        return it == p.end() ? std::string() : it->second;
    };
    const std::string algorithm = get("algorithm");
    // Only plain MD5 is offered; MD5-sess and SHA-256 answers are refused.
    if (!algorithm.empty() && !(algorithm.size() == 3 && StartsWithNoCase(algorithm, "md5")))
        return false;
    const std::string nonce = get("nonce");
    const std::string ncText = get("nc");
    const std::string cnonce = get("cnonce");
    const std::string uri = get("uri");
    // Username and realm are compared case-sensitively, qop must be exactly auth, and nc must be
    // eight characters.
    if (get("username") != creds.account || get("realm") != creds.realm || (uri != target && uri != origin) ||
        get("qop") != "auth" || nonce.empty() || cnonce.empty() || ncText.size() != 8)
        return false;
    uint32_t nc = 0;
    // nc is hex and must be read whole: "0000000a" gives 10, while "0000000g" fails.
    auto [end, ec] = std::from_chars(ncText.data(), ncText.data() + ncText.size(), nc, 16);
    if (ec != std::errc() || end != ncText.data() + ncText.size())
        return false;
    // An unknown or forgotten nonce fails before any hashing.
    if (!nonces.Known(nonce))
        return false;
    const std::string ha1 = Md5Hex(creds.account + ":" + creds.realm + ":" + creds.password);
    const std::string ha2 = Md5Hex(std::string(method) + ":" + uri);
    // The nc text goes in exactly as sent, so its hex case must match what the client hashed.
    const std::string expected = Md5Hex(ha1 + ":" + nonce + ":" + ncText + ":" + cnonce + ":auth:" + ha2);
    std::string response = get("response");
    // Lower-casing the response lets upper-case hex match the lower-case digits of Md5Hex.
    std::transform(response.begin(), response.end(), response.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!SameBytes(response, expected))
        return false;
    // Consume comes last, so a wrong response never raises the stored count.
    return nonces.Consume(nonce, nc, singleUse);
}

std::string DigestChallenge(const std::string& realm, const std::string& nonce, bool stale)
{
    // The nonce goes between quotes as given, unescaped; stale=true is added only when asked.
    return "Digest realm=" + QuotedString(realm) + ", qop=\"auth\", nonce=\"" + nonce + "\", algorithm=MD5" +
           (stale ? ", stale=true" : "");
}

std::string BasicChallenge(const std::string& realm)
{
    return "Basic realm=" + QuotedString(realm);
}

}  // namespace camsim::detail
