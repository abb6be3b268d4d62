#pragma once

#include <memory>

// Keeps the computer from falling asleep for idleness while a run is in
// progress. The main window pokes it every 30 seconds during a run; each poke
// restarts the system's idle countdown once and leaves no lasting state, so a
// run that ends (or a program that dies) never keeps the machine awake.
class IKeepAwake
{
public:
    virtual ~IKeepAwake() = default;
    virtual void Poke() = 0;
};

// The desktop's implementation: on Linux the session bus's screen-saver or
// power-management service when one is there, nothing otherwise. Never fails.
std::unique_ptr<IKeepAwake> CreateSystemKeepAwake();
