#pragma once

// Carries Ctrl+C (SIGINT) and the end of the run to the thread that waits
// for the run. The signal handler does nothing but write one byte into a
// pipe, which is async-signal-safe; the waiting thread reads the byte and
// does the real work (the stop request) outside the handler.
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
    ~CInterruptPipe();  // restores the previous SIGINT handling
    CInterruptPipe(const CInterruptPipe&) = delete;
    CInterruptPipe& operator=(const CInterruptPipe&) = delete;

    // Creates the pipe and installs the SIGINT handler. False when either
    // fails; Ctrl+C then ends the program as usual.
    [[nodiscard]] bool Install();
    bool Installed() const { return m_nReadFd >= 0; }

    // Any thread: wakes Wait() with Event::Done.
    void NotifyDone();

    // Blocks until Ctrl+C was pressed or NotifyDone was called.
    Event Wait();

private:
    int m_nReadFd = -1;
    int m_nWriteFd = -1;
    bool m_bHandlerInstalled = false;
};
