#include "gui/common/WindowThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

bool IsWindowThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

void RunOnWindowThread(QObject* window, const std::function<void()>& task)
{
    // Already on the window thread: a blocking queued call to itself would
    // wait for an event loop that is busy waiting for it, forever.
    if (QThread::currentThread() == window->thread()) {
        task();
        return;
    }
    // The caller waits, so the task may be used by reference.
    QMetaObject::invokeMethod(
        window, [&task] { task(); }, Qt::BlockingQueuedConnection);
}
