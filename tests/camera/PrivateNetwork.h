#pragma once

#include <cstdint>
#include <string>

// A network of the test process's own (Linux): a new network namespace with
// its loopback up, so that packet rules can shape what crosses loopback
// without touching the machine's network. Enter it before any thread starts:
// a namespace is per thread, and threads made later inherit it.
//
// Empty on success, else why there is none (the caller reports it).
[[nodiscard]] std::string EnterPrivateNetwork();

// Drops the first SYN of every second new connection to the loopback port:
// the first connection goes through at once, the next one's SYN is lost and
// the kernel sends it again about a second later. Empty on success, else
// why the rule could not be set.
[[nodiscard]] std::string DelaySecondConnectTo(uint16_t port);
