/*
 * Holds the machine out of sleep on Linux over D-Bus without ever blocking the window thread.
 * DBusKeepAwake starts its own thread and moves a context object onto it. Poke and Release post
 * lambdas to that object, so Take and Drop on the one Inhibition run there, one at a time and in
 * the order they were posted. Take first asks logind on the system bus for a sleep-blocking
 * inhibitor and keeps a duplicate of the descriptor it returns; only if that fails does it ask the
 * session's power-management service and keep the cookie. Drop closes the descriptor or sends
 * UnInhibit with the cookie, and destruction posts a release, then a quit, and waits for the
 * thread.
 */
#include "gui/platform/KeepAwake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>

#include <unistd.h>

namespace {

constexpr char kLoginService[] = "org.freedesktop.login1";
constexpr char kLoginPath[] = "/org/freedesktop/login1";
constexpr char kLoginInterface[] = "org.freedesktop.login1.Manager";
constexpr char kPowerService[] = "org.freedesktop.PowerManagement";
constexpr char kPowerPath[] = "/org/freedesktop/PowerManagement/Inhibit";
constexpr char kPowerInterface[] = "org.freedesktop.PowerManagement.Inhibit";

// Sent as the who and why arguments of both Inhibit calls.
constexpr char kWho[] = "Tesmara Fenrowtool";
constexpr char kWhy[] = "Camera operation in progress";

// A bus that does not answer costs the keep-awake thread this long per call,
// never the window thread.
constexpr int kCallTimeoutMs = 2000;

// What is held, touched only on the keep-awake thread.
class Inhibition
{
public:
    ~Inhibition() { Drop(); }

    void Take()
    {
        // A descriptor of -1 and a cookie of 0 mean nothing is held, so a poke during a held run
        // does nothing and inhibitors never stack.
        if (m_lockFd >= 0 || m_cookie != 0)
            return;
        // The session inhibit is asked for only when the logind request gets no usable descriptor.
        if (!TakeSleepLock())
            TakePowerInhibit();
    }

    void Drop()
    {
        // logind ends the inhibitor when its last descriptor closes.
        if (m_lockFd >= 0) {
            ::close(m_lockFd);
            m_lockFd = -1;
        }
        // UnInhibit goes to the session bus, the same bus TakePowerInhibit used; the reply is
        // ignored and the cookie is cleared either way.
        if (m_cookie != 0) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(QString::fromLatin1(kPowerService), QString::fromLatin1(kPowerPath),
                                               QString::fromLatin1(kPowerInterface), QStringLiteral("UnInhibit"));
            call << m_cookie;
            QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
            m_cookie = 0;
        }
    }

private:
    bool TakeSleepLock()
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return false;
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromLatin1(kLoginService), QString::fromLatin1(kLoginPath),
                                           QString::fromLatin1(kLoginInterface), QStringLiteral("Inhibit"));
        // The arguments are what, who, why and mode: only sleep is inhibited, so the screen may
        // still blank, and "block" holds sleep off instead of only delaying it.
        call << QStringLiteral("sleep") << QString::fromLatin1(kWho) << QString::fromLatin1(kWhy)
             << QStringLiteral("block");
        const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
        // An error reply, including a timeout, returns false so that Take falls back to the
        // session inhibit.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
        if (!descriptor.isValid())
            return false;
        // The reply's descriptor closes with the reply; keep a copy of our own.
        m_lockFd = ::dup(descriptor.fileDescriptor());
        return m_lockFd >= 0;
    }

    void TakePowerInhibit()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromLatin1(kPowerService), QString::fromLatin1(kPowerPath),
                                           QString::fromLatin1(kPowerInterface), QStringLiteral("Inhibit"));
        call << QString::fromLatin1(kWho) << QString::fromLatin1(kWhy);
        const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            m_cookie = reply.arguments().constFirst().toUInt();
    }

    int m_lockFd = -1;
    unsigned m_cookie = 0;
};

class DBusKeepAwake : public KeepAwake
{
public:
    DBusKeepAwake()
    {
        m_thread.setObjectName(QStringLiteral("keep-awake"));
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }

    ~DBusKeepAwake() override
    {
        // Posted after any pending take, so the release comes last; the
        // thread ends once it has been carried out.
        Release();
        // The quit is queued after the release, so it runs on m_thread once Drop is done, and wait
        // returns only then. By the time the members are destroyed the handles are cleared, and
        // ~Inhibition's Drop finds nothing to do.
        QMetaObject::invokeMethod(
            &m_context, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
        m_thread.wait();
    }

    // Window thread.
    void Poke() override
    {
        // Only checked in debug builds.
        Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
        QMetaObject::invokeMethod(
            &m_context, [this] { m_inhibition.Take(); }, Qt::QueuedConnection);
    }

    // Window thread.
    void Release() override
    {
        Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
        QMetaObject::invokeMethod(
            &m_context, [this] { m_inhibition.Drop(); }, Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    // Lives on m_thread: the calls posted to it run there, one at a time.
    QObject m_context;
    // Touched only by the posted lambdas, and by its destructor after the thread has ended.
    Inhibition m_inhibition;
};

}  // namespace

std::unique_ptr<KeepAwake> CreateSystemKeepAwake()
{
    return std::make_unique<DBusKeepAwake>();
}
