#pragma once

// Keeps a command that opens a modal dialog or message box from being entered
// a second time while that box is open. Window thread only.
class CBusyGuard
{
public:
    explicit CBusyGuard(bool& flag) : m_flag(flag), m_bEntered(!flag)
    {
        if (m_bEntered)
            m_flag = true;
    }
    ~CBusyGuard()
    {
        if (m_bEntered)
            m_flag = false;
    }
    CBusyGuard(const CBusyGuard&) = delete;
    CBusyGuard& operator=(const CBusyGuard&) = delete;

    // False when the command was already running: return at once.
    bool Entered() const { return m_bEntered; }

private:
    bool& m_flag;
    bool m_bEntered;
};
