/*
 * Lets a copy refused a slot ask the copy in slot 1 to come forward. Both sides use one server
 * name built from slot 1's name: a plain name with a program prefix on Windows, and a socket file
 * in the slot folder elsewhere. AskFirstCopyToComeForward connects, writes the fixed request line
 * and leaves. The listener, once Listen has succeeded, reads each connection once. On the request
 * it brings the visible main window, or the modal box over it, forward and emits
 * comeForwardRequested.
 */
#include "gui/app/FirstCopy.h"

#include "core/app/InstanceSlots.h"
#include "gui/main/MainWindowName.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace {

// The listener matches this without its trailing newline, so a peer that sends just "come-forward"
// is served too.
constexpr char kComeForward[] = "come-forward\n";
// Connecting, writing and disconnecting each wait at most this long.
constexpr int kWaitMilliseconds = 1000;

}  // namespace

QString FirstCopyServerName()
{
    // Slot 1's name is taken by pointer and length, so it needs no terminating NUL.
    const QString name = QString::fromLatin1(fenrow::app::kInstanceSlotNames[0].data(),
                                             static_cast<qsizetype>(fenrow::app::kInstanceSlotNames[0].size()));
#ifdef _WIN32
    return QStringLiteral("Fenrowtool-") + name;
#else
    return QDir(QString::fromStdString(fenrow::app::InstanceSlotDirectory())).filePath(name + QStringLiteral(".sock"));
#endif
}

bool AskFirstCopyToComeForward()
{
    QLocalSocket socket;
    socket.connectToServer(FirstCopyServerName());
    // With no listener within the wait, nothing is written and the answer is false.
    if (!socket.waitForConnected(kWaitMilliseconds))
        return false;
    socket.write(kComeForward);
    // Success means only that the request left this side; the first copy's reaction is not
    // awaited.
    const bool written = socket.waitForBytesWritten(kWaitMilliseconds);
    socket.disconnectFromServer();
    // The disconnect can finish at once when nothing is left to send, so the code waits only while
    // it is still closing.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWaitMilliseconds);
    return written;
}

FirstCopyListener::FirstCopyListener(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // Copies of other users must reach the first copy too.
    m_server->setSocketOptions(QLocalServer::WorldAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &FirstCopyListener::OnNewConnection);
}

FirstCopyListener::~FirstCopyListener() = default;

bool FirstCopyListener::Listen()
{
    const QString name = FirstCopyServerName();
    if (m_server->listen(name))
        return true;
    // This copy holds slot 1, so whatever is there was left by a copy that
    // ended without cleaning up.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void FirstCopyListener::OnNewConnection()
{
    // Takes every queued connection, since several can arrive before the signal is handled.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one fixed request exists; anything else is ignored,
            // and a peer cannot make the copy buffer without bound.
            const QByteArray request = socket->read(64);
            if (request.startsWith(QByteArray(kComeForward).trimmed())) {
                BringMainWindowForward();
                emit comeForwardRequested();
            }
            // The connection is closed after the first read, whatever it held; its disconnected
            // signal then schedules the socket's deletion.
            socket->disconnectFromServer();
        });
    }
}

void FirstCopyListener::BringMainWindowForward()
{
    QWidget* mainWindow = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Only a visible window with the main window's object name counts.
        if (widget->objectName() == QLatin1String(kMainWindowObjectName) && widget->isVisible()) {
            mainWindow = widget;
            break;
        }
    }
    if (!mainWindow)
        return;
    mainWindow->showNormal();
    // A visible modal box takes the activation instead, because input goes to it and not to the
    // main window under it.
    QWidget* target = QApplication::activeModalWidget();
    if (!target || !target->isVisible())
        target = mainWindow;
    target->raise();
    target->activateWindow();
}
