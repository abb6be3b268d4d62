#pragma once

#include <csignal>

// Carries the stop signals (Ctrl+C's SIGINT, SIGTERM, SIGHUP) and the end
// of the run to the thread that waits for the run. The signal handler does
// nothing but write the signal's number into a pipe, which is
// async-signal-safe; the waiting thread reads it and does the real work
// (the stop request) outside the handler.
//
// A signal the process inherited as ignored stays ignored: a background
// job of a script must not be stopped by a Ctrl+C aimed at the script.
//
// One object per process: the handler reaches it through a process-wide
// descriptor.
class CInterruptPipe
{
public:
    enum class Event
    {
        Interrupt,
        Done,
    };

    CInterruptPipe();
    ~CInterruptPipe();  // restores the previous handling of every signal it took
    CInterruptPipe(const CInterruptPipe&) = delete;
    CInterruptPipe& operator=(const CInterruptPipe&) = delete;

    // Creates the pipe and installs the handler for each stop signal not
    // ignored at start. False when either fails; the signals then end the
    // program as usual.
    [[nodiscard]] bool Install();
    bool Installed() const { return m_nReadFd >= 0; }

    // The signals the handler takes; a thread that must never be
    // interrupted by them blocks these.
    static sigset_t StopSignals();

    // Any thread: wakes Wait() with Event::Done.
    void NotifyDone();

    // The waiting thread: blocks until a stop signal came or NotifyDone was
    // called.
    Event Wait();

    // The first stop signal Wait() returned, 0 before any. The exit status
    // of a stopped run is 128 plus this number.
    int FirstSignal() const { return m_nFirstSignal; }

private:
    int m_nReadFd = -1;
    int m_nWriteFd = -1;
    int m_nFirstSignal = 0;
    bool m_bHandlersInstalled = false;
};
