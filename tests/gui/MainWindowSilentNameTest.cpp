// A run from the main window over a camera whose host name no name server
// ever answers: the cameras beside it are done as ever, and Stop Now ends
// the run at once, in the middle of the look-up. The program runs in a
// network and mount namespace of its own, in which the name server takes
// every query and answers none, and fails a look-up only after 30 s
// (tests/support/PrivateNetwork.h, entered by main below).
#include "tests/gui/MainWindowTestKit.h"

#include "gui/common/UiStrings.h"
#include "gui/log/LogWindow.h"
#include "tests/support/FleetWindow.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PrivateNetwork.h"
#include "tests/support/PrivateUserSettings.h"
#include "tests/support/Sandbox.h"
#include "tools/camsim/Simulator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <memory>
#include <string>

using namespace gui_test;
using fenrow::test::ModalAnswerer;
using fenrow::test::Sandbox;

namespace {

std::string g_privateNetworkProblem;

// Reserved for tests: never a real host, and no file of the machine names it.
const QString kSilentName = QStringLiteral("camera.silent.test");

camsim::CameraConfig Camera(int i)
{
    camsim::CameraConfig camera;
    camera.name = "cam" + std::to_string(i);
    camera.address = "127.0.4." + std::to_string(i + 1);
    camera.cardState = camsim::CardState::kMounted;
    return camera;
}

}  // namespace

class MainWindowSilentNameTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stopNowEndsTheRunInTheMiddleOfALookUp();

private:
    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<fenrow::test::PrivateUserSettings> m_settings;
    std::unique_ptr<camsim::Simulator> m_simulator;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ModalAnswerer> m_answerer;
    QString m_previousFolder;
};

void MainWindowSilentNameTest::init()
{
    QVERIFY2(g_privateNetworkProblem.empty(), g_privateNetworkProblem.c_str());
    m_sandbox = std::make_unique<Sandbox>();
    m_settings = std::make_unique<fenrow::test::PrivateUserSettings>(FromBytes(m_sandbox->File("settings")));
    m_previousFolder = QDir::currentPath();
    QDir::setCurrent(FromBytes(m_sandbox->Path()));
    m_answerer = std::make_unique<ModalAnswerer>();
}

void MainWindowSilentNameTest::cleanup()
{
    m_window.reset();
    m_simulator.reset();
    m_answerer.reset();
    QDir::setCurrent(m_previousFolder);
    m_settings.reset();
    m_sandbox.reset();
}

// The list: two cameras, then the silent name, one at a time. Stop, then
// Stop Now while the name is being looked up: the run ends within the 2 s a
// user waits for it, the name logged as unreachable.
void MainWindowSilentNameTest::stopNowEndsTheRunInTheMiddleOfALookUp()
{
    std::string error;
    fenrow::test::FleetWindow opened =
        fenrow::test::OpenFleetWindow({Camera(0), Camera(2)}, m_sandbox->Path(), {}, &error);
    QVERIFY2(opened.window, error.c_str());
    m_simulator = std::move(opened.simulator);
    m_window = std::move(opened.window);
    AddCamera(*m_window, kSilentName);
    CameraList(*m_window)->clearSelection();
    m_answerer->Clear();

    QTest::mouseClick(Button(*m_window, "acquireButton"), Qt::LeftButton);
    LogWindow* logWindow = m_window->CurrentLogWindow();
    QVERIFY(logWindow);
    QTRY_VERIFY_WITH_TIMEOUT(RowsOf(*logWindow).size() >= 3, 30000);
    QTest::qWait(500);
    QPushButton* stop = Button(*logWindow, "stopButton");
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(stop->text(), QStringLiteral("Stop Now"));
    QTest::qWait(300);
    QVERIFY(m_window->IsBusy());

    QElapsedTimer sinceStopNow;
    sinceStopNow.start();
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsBusy() && Button(*m_window, "exitButton")->isEnabled(), 40000);
    QVERIFY2(sinceStopNow.elapsed() < 2000, qPrintable(QString::number(sinceStopNow.elapsed())));

    QString described = Describe(RowsOf(*logWindow));
    described.replace(QStringLiteral("127.0.4.1"), QStringLiteral("cam0"))
        .replace(QStringLiteral("127.0.4.3"), QStringLiteral("cam2"));
    QCOMPARE(described, QStringLiteral("001, 005 cam0, 005 cam2, 301 camera.silent.test, 003"));
}

int main(int argc, char** argv)
{
    // Before Qt or the simulator start a thread: namespaces are per thread.
    g_privateNetworkProblem = EnterPrivateNetwork();
    if (g_privateNetworkProblem.empty())
        g_privateNetworkProblem = SilenceNameServers(30);
    QApplication application(argc, argv);
    MainWindowSilentNameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowSilentNameTest.moc"
