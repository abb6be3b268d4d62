#pragma once

#include "gui/common/WindowThread.h"

#include <QPointer>
#include <QWidget>

// Keeps a companion window (the log window) disabled while the main window
// shows a modal box or dialog, and enables it again at the end of the scope.
// The window may be destroyed while the box is open; it is then left alone.
// Window thread only.
class DisabledWindowGuard
{
public:
    explicit DisabledWindowGuard(QWidget* window) : m_window(window)
    {
        Q_ASSERT(IsWindowThread());
        if (m_window)
            m_window->setEnabled(false);
    }
    ~DisabledWindowGuard()
    {
        if (m_window)
            m_window->setEnabled(true);
    }
    DisabledWindowGuard(const DisabledWindowGuard&) = delete;
    DisabledWindowGuard& operator=(const DisabledWindowGuard&) = delete;

    // Leaves the window disabled: the program is ending and nothing more
    // may be started from it.
    void KeepDisabled() { m_window = nullptr; }

private:
    QPointer<QWidget> m_window;
};
