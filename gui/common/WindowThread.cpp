#include "gui/common/WindowThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>

namespace {

// The window thread's id, noted when the application object is made on it.
//
// Compared with QThread::currentThreadId(), never QThread::currentThread():
// that call makes the run's threads known to Qt, and on Windows Qt then
// watches each of them from a thread of its own, which cleans up after them
// when they end. A run thread ending while the program exits had that
// thread at work on Qt's lists while they were destroyed: a crash at Exit.
std::atomic<Qt::HANDLE> g_windowThreadId{nullptr};

void NoteWindowThread()
{
    g_windowThreadId.store(QThread::currentThreadId());
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(NoteWindowThread)

bool IsWindowThread()
{
    return QCoreApplication::instance() == nullptr || QThread::currentThreadId() == g_windowThreadId.load();
}

void RunOnWindowThread(QObject* window, const std::function<void()>& task)
{
    // Every window belongs to the window thread.
    Q_ASSERT(QCoreApplication::instance() && window->thread() == QCoreApplication::instance()->thread());
    // Already on the window thread: a blocking queued call to itself would
    // wait for an event loop that is busy waiting for it, forever.
    if (IsWindowThread()) {
        task();
        return;
    }
    // The caller waits, so the task may be used by reference.
    QMetaObject::invokeMethod(
        window, [&task] { task(); }, Qt::BlockingQueuedConnection);
}
