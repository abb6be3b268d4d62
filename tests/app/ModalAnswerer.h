#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the modal windows that code under test opens with exec(): polls
// for the active modal widget and hands each new one to the handler once.
// Records the object names it saw. A modal widget that stays open long after
// the handler saw it is rejected, so a broken handler cannot hang a test.
class ModalAnswerer : public QObject
{
public:
    using Handler = std::function<void(QWidget*)>;

    explicit ModalAnswerer(Handler handler)
        : m_handler(std::move(handler))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::Poll);
        m_timer.start();
    }

    const QStringList& Seen() const { return m_seen; }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal != m_current) {
            m_current = modal;
            m_ticks = 0;
            m_seen << modal->objectName();
            m_handler(modal);
            return;
        }
        // About ten seconds: far beyond any answer, well within the timeout.
        if (++m_ticks == 500) {
            if (auto dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

    Handler m_handler;
    QTimer m_timer;
    QPointer<QWidget> m_current;
    int m_ticks = 0;
    QStringList m_seen;
};
