#pragma once

#include "gui/common/WindowThread.h"

#include <QtGlobal>

// Keeps a command that opens a modal dialog or message box from being entered
// a second time while that box is open. Window thread only.
class BusyGuard
{
public:
    explicit BusyGuard(bool& flag) : m_flag(flag), m_entered(!flag)
    {
        Q_ASSERT(IsWindowThread());
        if (m_entered)
            m_flag = true;
    }
    ~BusyGuard()
    {
        if (m_entered)
            m_flag = false;
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    // False when the command was already running: return at once.
    bool Entered() const { return m_entered; }

private:
    bool& m_flag;
    bool m_entered;
};
