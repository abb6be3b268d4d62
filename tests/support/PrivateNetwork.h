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

// Makes every name look-up of this process, and of the programs it starts,
// go to a name server that takes every query and never answers: a mount
// namespace of the process's own in which /etc/resolv.conf names a server
// on the private network's loopback (a UDP socket that is never read),
// /etc/hosts holds only localhost and the look-ups go to files and DNS
// alone. Call after EnterPrivateNetwork, before any thread starts. The
// machine's own files stay as they are. Empty on success, else why not.
// lookupSeconds: how long the system's resolver waits for the silent server
// before a look-up fails (at most 30).
[[nodiscard]] std::string SilenceNameServers(int lookupSeconds);

// In a test program built with PrivateNetworkMain.cpp, which enters the
// private network and silences the name servers before any test runs (with
// FENROW_SILENT_LOOKUP_SECONDS, set by the program's CMake target): why
// that failed, empty when it worked.
const std::string& PrivateNetworkProblem();

// Drops the first SYN of every second new connection to the loopback port:
// the first connection goes through at once, the next one's SYN is lost and
// the kernel sends it again about a second later. Empty on success, else
// why the rule could not be set.
[[nodiscard]] std::string DelaySecondConnectTo(uint16_t port);
