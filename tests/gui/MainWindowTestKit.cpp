#include "tests/gui/MainWindowTestKit.h"

#include "core/list/CameraInput.h"
#include "gui/common/UiStrings.h"

#include <QTest>
#include <QtCore/private/qhooks_p.h>

#include <atomic>
#include <thread>

namespace gui_test {

namespace {

std::atomic<std::thread::id> g_ownThread;
std::atomic<bool> g_madeOffThread{false};

void NoteQtObject(QObject*)
{
    if (std::this_thread::get_id() != g_ownThread.load())
        g_madeOffThread = true;
}

}  // namespace

QtObjectsOffThread::QtObjectsOffThread() : m_previousHook(qtHookData[QHooks::AddQObject])
{
    g_ownThread = std::this_thread::get_id();
    g_madeOffThread = false;
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&NoteQtObject);
}

QtObjectsOffThread::~QtObjectsOffThread()
{
    qtHookData[QHooks::AddQObject] = m_previousHook;
}

bool QtObjectsOffThread::Seen() const
{
    return g_madeOffThread;
}

void TypeCamera(QWidget& window, const QString& host, const QString& port, const QString& account,
                const QString& password)
{
    // setText, not typed keys: the tests need texts the port field's digit
    // filter would keep a user from typing, such as an empty port.
    Edit(window, "hostEdit")->setText(host);
    Edit(window, "portEdit")->setText(port);
    Edit(window, "accountEdit")->setText(account);
    Edit(window, "passwordEdit")->setText(password);
}

void AddCamera(QWidget& window, const QString& host, const QString& port, const QString& account,
               const QString& password)
{
    TypeCamera(window, host, port, account, password);
    QTest::mouseClick(Button(window, "addCameraButton"), Qt::LeftButton);
}

std::unique_ptr<MainWindow> OpenMainWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    window->activateWindow();
    return window;
}

QString ErrorText(int messageId, int displayCode)
{
    return FromBytes(FormatErrorMessage(UiStrings(), messageId, static_cast<DisplayCode>(displayCode)));
}

}  // namespace gui_test
