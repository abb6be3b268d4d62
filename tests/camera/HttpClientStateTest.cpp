/*
 * Checks that an HttpClient called out of order or aimed at an unusable host answers with a fixed
 * code instead of failing. Connect accepts any host and port and returns Ok; an unreachable or
 * refused host only shows up when SendRequest returns SendFailed. A failed send also drops the
 * open request. Tests that need short time-outs set them with SetHttpTimeoutsForTesting, and their
 * last step puts the defaults back with ResetHttpTimeoutsForTesting.
 */
#include "core/camera/HttpClient.h"
#include "core/camera/HttpTimeouts.h"
#include "tests/support/LoopbackPort.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using fenrow::test::RefusingLoopbackPort;

TEST(HttpClientState, RequestBeforeConnect)
{
    HttpClient client;
    EXPECT_EQ(client.OpenRequest("/cgi-bin/cardctrl?m=1"), HttpCode::NoConnection);
    EXPECT_EQ(client.SendRequest(), HttpCode::NoRequest);
    EXPECT_EQ(client.GetStatusCode(), 0u);
    char buffer[64];
    uint32_t length = sizeof buffer;
    // length goes in as the buffer's size and comes back as the number of bytes written; with no
    // reply read it is cut to zero.
    EXPECT_EQ(client.ReadBody(buffer, length, HttpClient::kBoundedBody), HttpCode::BadStatus);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(client.Close(), HttpCode::Ok);
}

TEST(HttpClientState, SendWithoutOpenRequest)
{
    HttpClient client;
    // Connect's Ok says nothing about reachability: it also accepts "bad/host" and the refused
    // names below.
    ASSERT_EQ(client.Connect("127.0.0.1", 80), HttpCode::Ok);
    EXPECT_EQ(client.SetCredentials("root", "pass"), HttpCode::Ok);
    EXPECT_EQ(client.SendRequest(), HttpCode::NoRequest);
    auto buffer = std::make_unique<char[]>(HttpClient::kMaxBodyBytes);
    uint32_t length = 5;
    // The length passed in is 5 and the buffer holds kMaxBodyBytes; either way a read with no sent
    // request writes nothing.
    EXPECT_EQ(client.ReadBody(buffer.get(), length, HttpClient::kWholeBody), HttpCode::BadStatus);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(client.Close(), HttpCode::Ok);
}

TEST(HttpClientState, SecondConnectKeepsTheFirstCamera)
{
    // The fields are connect time-out, connect retries and send/receive time-out, so this means
    // one second each and no retry, which keeps the refused send short.
    SetHttpTimeoutsForTesting({1000, 0, 1000});
    const RefusingLoopbackPort refusing;
    const uint16_t closedPort = refusing.Port();
    HttpClient client;
    // The first Connect names a host that is refused before any traffic; a
    // second Connect must not replace it with a reachable-looking one.
    ASSERT_EQ(client.Connect("bad/host", closedPort), HttpCode::Ok);
    // Ok here too, yet the client keeps the host and port of the first Connect.
    EXPECT_EQ(client.Connect("127.0.0.1", closedPort), HttpCode::Ok);
    ASSERT_EQ(client.OpenRequest("/"), HttpCode::Ok);
    EXPECT_EQ(client.SendRequest(), HttpCode::SendFailed);
    EXPECT_EQ(client.Close(), HttpCode::Ok);
    ResetHttpTimeoutsForTesting();
}

TEST(HttpClientState, CloseInAnyStateAndTwice)
{
    HttpClient fresh;
    EXPECT_EQ(fresh.Close(), HttpCode::Ok);
    EXPECT_EQ(fresh.Close(), HttpCode::Ok);

    HttpClient open;
    ASSERT_EQ(open.Connect("127.0.0.1", 80), HttpCode::Ok);
    ASSERT_EQ(open.OpenRequest("/a"), HttpCode::Ok);
    EXPECT_EQ(open.OpenRequest("/b"), HttpCode::Ok);  // replaces the open request
    EXPECT_EQ(open.Close(), HttpCode::Ok);
    EXPECT_EQ(open.Close(), HttpCode::Ok);
    // Closed means no connection any more.
    EXPECT_EQ(open.OpenRequest("/c"), HttpCode::NoConnection);
    EXPECT_EQ(open.SendRequest(), HttpCode::NoRequest);
}

TEST(HttpClientState, RefusedConnectionIsASendFailureAndClosesTheRequest)
{
    // Two retries of a one-second connect, so the refused send still ends within a few seconds.
    SetHttpTimeoutsForTesting({1000, 2, 1000});
    const RefusingLoopbackPort refusing;
    HttpClient client;
    ASSERT_EQ(client.Connect("127.0.0.1", refusing.Port()), HttpCode::Ok);
    ASSERT_EQ(client.OpenRequest("/cgi-bin/cardctrl?m=1"), HttpCode::Ok);
    EXPECT_EQ(client.SendRequest(), HttpCode::SendFailed);
    // The request is gone: a second send finds none.
    EXPECT_EQ(client.SendRequest(), HttpCode::NoRequest);
    EXPECT_EQ(client.Close(), HttpCode::Ok);
    ResetHttpTimeoutsForTesting();
}

TEST(HttpClientState, RefusedHostNamesNeverReachTheNetwork)
{
    // Each name carries a path, user part, query, fragment, blank, port or percent escape, or is
    // empty; Connect and OpenRequest accept it, and only the send is refused.
    const char* hosts[] = {"127.0.0.1/x", "a@127.0.0.1", "127.0.0.1?", "127.0.0.1#", "", "x y", "h:1", "c%41"};
    for (const char* host : hosts) {
        HttpClient client;
        ASSERT_EQ(client.Connect(host, 80), HttpCode::Ok) << host;
        ASSERT_EQ(client.OpenRequest("/"), HttpCode::Ok) << host;
        EXPECT_EQ(client.SendRequest(), HttpCode::SendFailed) << host;
        // A status of zero means no reply was ever read.
        EXPECT_EQ(client.GetStatusCode(), 0u) << host;
        EXPECT_EQ(client.Close(), HttpCode::Ok) << host;
    }
}

TEST(HttpTimeouts, DefaultsAreTheFixedValues)
{
    ResetHttpTimeoutsForTesting();
    const HttpTimeouts timeouts = CurrentHttpTimeouts();
    // The defaults are a 20 s connect time-out, two connect retries and a 20 s send/receive
    // time-out.
    EXPECT_EQ(timeouts.connectMs, 20000);
    EXPECT_EQ(timeouts.connectRetries, 2);
    EXPECT_EQ(timeouts.sendReceiveMs, 20000);
}

// A client is used only on the thread that made it; a debug build stops at
// a call from another.
TEST(HttpClientState, AnotherThreadStopsADebugBuild)
{
#ifdef NDEBUG
    GTEST_SKIP() << "a release build does not check threads";
#else
    // The "threadsafe" style runs the death statement in a fresh run of the test binary rather
    // than a plain fork, so the second thread starts in a clean process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches any message, so only the process's death is checked.
    EXPECT_DEATH(
        {
            HttpClient client;
            // The call itself is what must stop; its result never comes.
            std::thread other([&] { (void)client.Connect("127.0.0.1", 80); });
            other.join();
        },
        "");
#endif
}

}  // namespace
