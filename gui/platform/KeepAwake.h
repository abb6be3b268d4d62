#pragma once

#include <memory>

// Keeps the computer from going to sleep while a run is in progress, and
// does nothing else: the screen may still blank and lock. The main window
// pokes it when a run starts and every 30 seconds while it lasts, and
// releases it when the run ends. Both are called on the window thread and
// return at once; whatever talks to the system does so elsewhere.
class KeepAwake
{
public:
    virtual ~KeepAwake() = default;
    // A run is in progress: hold the machine awake (again) if not held.
    virtual void Poke() = 0;
    // The run has ended: let the machine sleep again.
    virtual void Release() {}
};

// The desktop's implementation. Linux: a sleep-only inhibitor from logind on
// the system bus, held from the first poke of a run until its release, or
// where logind is not there the session's power-management inhibit; nothing
// when neither answers. Windows: SetThreadExecutionState on every poke.
// Never fails.
std::unique_ptr<KeepAwake> CreateSystemKeepAwake();
