#pragma once

// Clients the simulator tests talk through: a raw socket, so that the bytes
// and the way a connection ends are visible exactly, and libcurl, the library
// the product itself uses.

#include <cstdint>
#include <string>

#include <curl/curl.h>

namespace camsim::test {

enum class Ending { Closed, Reset, TimedOut, Stopped };

struct RawReply
{
    std::string bytes;  // everything received
    Ending ending = Ending::Closed;
    bool connected = false;
    std::string Head() const;        // up to the empty line
    std::string Body() const;        // after it
    std::string StatusLine() const;  // first line, without line end
};

// Sends request (exactly these bytes) to 127.0.0.1:port and reads until the
// server ends the connection, or maxBytes arrived (then ending TimedOut is
// replaced by Stopped and the socket is closed by us), or timeoutMs of silence.
RawReply RawExchange(uint16_t port, const std::string& request, int timeoutMs = 5000,
                     size_t maxBytes = 16 * 1024 * 1024, const std::string& address = "127.0.0.1");

std::string GetRequest(const std::string& target, const std::string& extraHeaders = {});

// The value of the first header called name in a reply's head, or
// "(absent)".
std::string HeaderValue(const std::string& head, const std::string& name);

struct CurlReply
{
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

// One GET with libcurl, answering any challenge with user/password
// (CURLAUTH_ANY) when user is not empty.
CurlReply CurlGet(uint16_t port, const std::string& target, const std::string& user = {},
                  const std::string& password = {}, long timeoutMs = 5000, const std::string& host = "127.0.0.1");

// Builds the Authorization value of a Digest answer to nonce.
std::string DigestAuthorization(const std::string& user, const std::string& realm, const std::string& password,
                                const std::string& nonce, const std::string& uri, const std::string& nc,
                                const std::string& cnonce = "0a4f113b");

// The value of a parameter in the WWW-Authenticate header of a raw reply.
std::string ChallengeParam(const RawReply& reply, const std::string& name);

// Polls predicate until it holds or about 10 s passed; returns its last value.
template <typename Predicate>
bool Eventually(Predicate predicate);

}  // namespace camsim::test

#include <chrono>
#include <thread>

template <typename Predicate>
bool camsim::test::Eventually(Predicate predicate)
{
    for (int i = 0; i < 1000; ++i) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return predicate();
}
