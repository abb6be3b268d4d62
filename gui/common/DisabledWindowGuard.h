#pragma once

#include <QPointer>
#include <QWidget>

// Keeps a companion window (the log window) disabled while the main window
// shows a modal box or dialog, and enables it again at the end of the scope.
// The window may be destroyed while the box is open; it is then left alone.
// Window thread only.
class CDisabledWindowGuard
{
public:
    explicit CDisabledWindowGuard(QWidget* window) : m_pWindow(window)
    {
        if (m_pWindow)
            m_pWindow->setEnabled(false);
    }
    ~CDisabledWindowGuard()
    {
        if (m_pWindow)
            m_pWindow->setEnabled(true);
    }
    CDisabledWindowGuard(const CDisabledWindowGuard&) = delete;
    CDisabledWindowGuard& operator=(const CDisabledWindowGuard&) = delete;

    // Leaves the window disabled: the program is ending and nothing more
    // may be started from it.
    void KeepDisabled() { m_pWindow = nullptr; }

private:
    QPointer<QWidget> m_pWindow;
};
