#pragma once

#include <chrono>
#include <csignal>

class RunStop;

// Carries the stop signals (Ctrl+C's SIGINT, SIGTERM, SIGHUP) and the end
// of the run to the thread that waits for the run. The signal handler does
// nothing but write the signal's number into a pipe, which is
// async-signal-safe; the waiting thread reads it and does the real work
// (the stop request) outside the handler.
//
// A signal the process inherited as ignored stays ignored: a background
// job of a script must not be stopped by a Ctrl+C aimed at the script.
//
// On Windows the console's Ctrl+C, Ctrl+Break and closing take the place of
// the signals, all three reported as SIGINT.
//
// One object per process: the handler reaches it through a process-wide
// descriptor.
class InterruptPipe
{
public:
    enum class Event {
        Interrupt,
        Done,
        TimedOut,
    };

    InterruptPipe();
    ~InterruptPipe();  // restores the previous handling of every signal it took
    InterruptPipe(const InterruptPipe&) = delete;
    InterruptPipe& operator=(const InterruptPipe&) = delete;

    // Creates the pipe and installs the handler for each stop signal not
    // ignored at start. False when either fails; the signals then end the
    // program as usual.
    [[nodiscard]] bool Install();
    bool Installed() const { return m_installed; }

    // Any thread: wakes Wait() with Event::Done.
    void NotifyDone();

    // The waiting thread: blocks until a stop signal came, NotifyDone was
    // called or deadline passed.
    Event Wait(std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

    // The first stop signal, 0 before any, whether Wait() returned it or
    // the handler handed it to a run (HandStopsTo). The exit status of a
    // stopped run is 128 plus this number.
    int FirstSignal() const;
    // The stop signal Wait() returned last.
    int LastSignal() const { return m_lastSignal; }

    // For a run on the only thread there is, when no thread was left to wait
    // for the signals: from now on until called with null, the handler asks
    // stop itself, as the waiting thread would: the first stop signal
    // Stops, a second one Gives Up; after a first SIGTERM or SIGHUP the
    // cameras in progress are given up once hardStopGrace has passed. The
    // pipe is not written meanwhile.
    void HandStopsTo(RunStop* stop, std::chrono::seconds hardStopGrace);

#ifdef _WIN32
    // Hands a console event to the handler, as the system does on a thread
    // of its own. No program can send the closing, log-off or shutdown
    // event to a console, so the tests deliver those here. For those three
    // it never returns, as the system ends the process meanwhile: call it
    // on a thread that may be abandoned.
    static bool DeliverConsoleEvent(unsigned long type);
#endif

private:
    int m_firstSignal = 0;
    int m_lastSignal = 0;
    bool m_installed = false;
#ifndef _WIN32
    int m_readFd = -1;
    int m_writeFd = -1;
#endif
};

// While it lives, the calling thread cannot be interrupted by the stop
// signals, and neither can the threads it starts meanwhile, which inherit
// that: the run's threads are started under it, so that a stop always lands
// on the waiting thread and never cuts a transfer short. Windows delivers
// console events on a thread of their own, so there it does nothing.
class StopSignalsBlocked
{
public:
    StopSignalsBlocked();
    ~StopSignalsBlocked();
    StopSignalsBlocked(const StopSignalsBlocked&) = delete;
    StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

private:
#ifndef _WIN32
    sigset_t m_previous;
#endif
};
