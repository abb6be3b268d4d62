/*
 * Table tests for UrlHostForCamera, which returns the host text to place in a camera URL, or
 * nullopt when the input is refused. Names and IPv4 literals pass through unchanged. IPv6 literals
 * always come back in brackets, whether or not they were given with them.
 */
#include "core/camera/HostName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UrlHostForCamera, AcceptsNamesAndLiterals)
{
    // A 63-character name is accepted, while 64 characters are refused in the table below.
    const std::pair<std::string, std::string> accepted[] = {
        {"camera-01", "camera-01"},
        {"cam_02.site.example", "cam_02.site.example"},
        {"localhost", "localhost"},
        {"127.0.0.1", "127.0.0.1"},
        {"192.168.0.250", "192.168.0.250"},
        {"::1", "[::1]"},
        {"[::1]", "[::1]"},
        {"fe80::1", "[fe80::1]"},
        {"2001:db8::10:20", "[2001:db8::10:20]"},
        {"[2001:db8::10:20]", "[2001:db8::10:20]"},
        {"::ffff:127.0.0.1", "[::ffff:127.0.0.1]"},
        {"A", "A"},
        {std::string(63, 'a'), std::string(63, 'a')},
    };
    for (const auto& [host, url] : accepted) {
        const std::optional<std::string> result = UrlHostForCamera(host);
        ASSERT_TRUE(result.has_value()) << host;
        EXPECT_EQ(*result, url) << host;
    }
}

TEST(UrlHostForCamera, RefusesAnythingThatCouldChangeTheUrl)
{
    // Refused inputs include ports, zone ids, percent escapes, non-ASCII bytes, whitespace and
    // control characters, and an embedded NUL (built with an explicit length of 5). Unbalanced
    // brackets, and brackets around anything but IPv6, are refused too.
    const std::string refused[] = {
        "",
        std::string(64, 'a'),
        "cam/admin",
        "user@cam",
        "cam?x=1",
        "cam#frag",
        "cam one",
        " cam",
        "cam:80",
        "127.0.0.1:8080",
        "cam\\x",
        "cam%41",
        "fe80::1%eth0",
        "[fe80::1%25eth0]",
        "caf\xc3\xa9",
        "cam\tx",
        "cam\r\nHost: other",
        std::string("cam\0x", 5),
        "[::1",
        "::1]",
        "[]",
        "[cam]",
        "[127.0.0.1]",
        ":::",
        "1::2::3",
        "http://cam",
    };
    for (const std::string& host : refused)
        EXPECT_FALSE(UrlHostForCamera(host).has_value()) << '"' << host << '"';
}

}  // namespace
