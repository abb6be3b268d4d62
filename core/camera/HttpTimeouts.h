#pragma once

// The client's fixed time-outs. Nothing a user can set changes them; the
// setter is a seam for tests, which cannot wait 20 seconds per stage.
struct HttpTimeouts
{
    long connectMs = 20000;
    int connectRetries = 2;
    // Each stage of sending and receiving: the transfer ends when no byte
    // moved for this long while a reply is awaited.
    long sendReceiveMs = 20000;
};

HttpTimeouts CurrentHttpTimeouts();
void SetHttpTimeoutsForTesting(const HttpTimeouts& timeouts);
void ResetHttpTimeoutsForTesting();
