// Runs from the main window over fleets with cameras that never answer: the
// cameras at once and their setting, Stop followed by Stop Now, and the run
// again on the cameras that got an error entry.
#include "tests/gui/MainWindowTestKit.h"

#include "core/camera/HttpTimeouts.h"
#include "gui/common/UiStrings.h"
#include "gui/common/UserSettings.h"
#include "gui/log/LogListView.h"
#include "gui/log/LogWindow.h"
#include "gui/main/CamerasAtOnce.h"
#include "gui/platform/KeepAwake.h"
#include "tests/support/FleetWindow.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PrivateUserSettings.h"
#include "tests/support/Sandbox.h"
#include "tools/camsim/Simulator.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace gui_test;
using fenrow::test::DroppingLoopbackPort;
using fenrow::test::ModalAnswerer;
using fenrow::test::Sandbox;

namespace {

constexpr int kRunTimeoutMs = 90000;

class CountingKeepAwake : public KeepAwake
{
public:
    explicit CountingKeepAwake(std::shared_ptr<std::atomic<int>> pokes) : m_pokes(std::move(pokes)) {}
    void Poke() override { ++*m_pokes; }

private:
    std::shared_ptr<std::atomic<int>> m_pokes;
};

// Each camera on an address of its own, so that a log row names its camera.
std::string Address(int i)
{
    return "127.0.4." + std::to_string(i + 1);
}

camsim::CameraConfig Camera(int i, camsim::Fault fault = camsim::Fault::None)
{
    camsim::CameraConfig camera;
    camera.name = "cam" + std::to_string(i);
    camera.address = Address(i);
    camera.cardState = camsim::CardState::kMounted;
    camera.fault = fault;
    return camera;
}

QAction* Choice(MainWindow& window, int cameras)
{
    return window.findChild<QAction*>(QStringLiteral("camerasAtOnce%1").arg(cameras));
}

}  // namespace

class MainWindowFleetRunTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void camerasAtOnceMenuOffersTheChoices();
    void storedCamerasAtOnceIsReadBack_data();
    void storedCamerasAtOnceIsReadBack();
    void theChoiceIsKeptAndGreyedDuringARun();
    void camerasAtOnceOverlapSilentCameras_data();
    void camerasAtOnceOverlapSilentCameras();
    void stopNowGivesUpTheCameraInProgress_data();
    void stopNowGivesUpTheCameraInProgress();
    void runAgainTakesExactlyTheFailedCameras();

private:
    void OpenWithFleet(std::vector<camsim::CameraConfig> fleet);
    void WaitForRunEnd(int timeoutMs = kRunTimeoutMs);
    void ChooseCamerasAtOnce(int cameras);

    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<fenrow::test::PrivateUserSettings> m_settings;
    std::unique_ptr<camsim::Simulator> m_simulator;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ModalAnswerer> m_answerer;
    std::shared_ptr<std::atomic<int>> m_pokes;
    QString m_previousFolder;
};

void MainWindowFleetRunTest::init()
{
    m_sandbox = std::make_unique<Sandbox>();
    // Each case's choice goes to settings of its own, never the user's.
    m_settings = std::make_unique<fenrow::test::PrivateUserSettings>(FromBytes(m_sandbox->File("settings")));
    m_previousFolder = QDir::currentPath();
    QDir::setCurrent(FromBytes(m_sandbox->Path()));
    m_answerer = std::make_unique<ModalAnswerer>();
    m_pokes = std::make_shared<std::atomic<int>>(0);
}

void MainWindowFleetRunTest::cleanup()
{
    m_window.reset();
    m_simulator.reset();
    m_answerer.reset();
    ResetHttpTimeoutsForTesting();
    QDir::setCurrent(m_previousFolder);
    m_settings.reset();
    m_sandbox.reset();
}

void MainWindowFleetRunTest::OpenWithFleet(std::vector<camsim::CameraConfig> fleet)
{
    std::string error;
    fenrow::test::FleetWindow opened = fenrow::test::OpenFleetWindow(std::move(fleet), m_sandbox->Path(), {}, &error);
    QVERIFY2(opened.window, error.c_str());
    m_simulator = std::move(opened.simulator);
    m_window = std::move(opened.window);
    m_window->SetKeepAwakeForTesting(std::make_unique<CountingKeepAwake>(m_pokes));
    m_window->SetKeepAwakePeriodForTesting(20);
    m_answerer->Clear();
}

void MainWindowFleetRunTest::WaitForRunEnd(int timeoutMs)
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsBusy() && Button(*m_window, "exitButton")->isEnabled(), timeoutMs);
}

void MainWindowFleetRunTest::ChooseCamerasAtOnce(int cameras)
{
    QAction* choice = Choice(*m_window, cameras);
    QVERIFY(choice);
    choice->trigger();
    QCOMPARE(m_window->CamerasAtOnce(), cameras);
}

void MainWindowFleetRunTest::camerasAtOnceMenuOffersTheChoices()
{
    m_window = OpenMainWindow();
    auto* menu = m_window->findChild<QMenu*>(QStringLiteral("camerasAtOnceMenu"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("Cameras at Once"));
    // In the menu that holds About.
    QVERIFY(m_window->AboutAction());
    auto* systemMenu = m_window->findChild<QMenu*>(QStringLiteral("systemMenu"));
    QVERIFY(systemMenu->actions().contains(menu->menuAction()));
    QVERIFY(systemMenu->actions().contains(m_window->AboutAction()));

    QStringList texts;
    for (QAction* item : menu->actions()) {
        texts << item->text();
        QVERIFY(item->isCheckable());
        QVERIFY(item->isEnabled());
    }
    QCOMPARE(texts, (QStringList{"1", "2", "4", "8", "16"}));
    // Nothing stored: one camera after another, as ever.
    QCOMPARE(m_window->CamerasAtOnce(), 1);
    QVERIFY(Choice(*m_window, 1)->isChecked());

    // One checked at a time.
    ChooseCamerasAtOnce(4);
    int checked = 0;
    for (QAction* item : menu->actions())
        checked += item->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
    QVERIFY(Choice(*m_window, 4)->isChecked());
}

void MainWindowFleetRunTest::storedCamerasAtOnceIsReadBack_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("read");
    QTest::newRow("nothing") << QVariant() << 1;
    QTest::newRow("1") << QVariant(1) << 1;
    QTest::newRow("2") << QVariant(2) << 2;
    QTest::newRow("8") << QVariant(8) << 8;
    QTest::newRow("16") << QVariant(16) << 16;
    QTest::newRow("text 4") << QVariant(QStringLiteral("4")) << 4;
    QTest::newRow("3, not a choice") << QVariant(3) << 1;
    QTest::newRow("32, not a choice") << QVariant(32) << 1;
    QTest::newRow("0") << QVariant(0) << 1;
    QTest::newRow("negative") << QVariant(-8) << 1;
    QTest::newRow("not a number") << QVariant(QStringLiteral("eight")) << 1;
}

void MainWindowFleetRunTest::storedCamerasAtOnceIsReadBack()
{
    QFETCH(QVariant, stored);
    QFETCH(int, read);
    if (stored.isValid())
        OpenUserSettings()->setValue(QLatin1String(kCamerasAtOnceValue), stored);
    QCOMPARE(ReadCamerasAtOnce(), read);
    m_window = OpenMainWindow();
    QCOMPARE(m_window->CamerasAtOnce(), read);
    QVERIFY(Choice(*m_window, read)->isChecked());
}

void MainWindowFleetRunTest::theChoiceIsKeptAndGreyedDuringARun()
{
    OpenWithFleet({Camera(0), Camera(1)});
    ChooseCamerasAtOnce(8);
    // Kept in the user's settings, under the program's key (Windows keeps
    // them in the registry, not in a file).
#ifdef Q_OS_WIN
    QCOMPARE(OpenUserSettings()->value(QLatin1String(kCamerasAtOnceValue)).toInt(), 8);
#else
    QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tesmara"), QStringLiteral("Fenrowtool"));
    QCOMPARE(file.value(SettingsIniGroup() + QLatin1Char('/') + QLatin1String(kCamerasAtOnceValue)).toInt(), 8);
#endif
    // A new window starts with it.
    {
        const std::unique_ptr<MainWindow> next = OpenMainWindow();
        QCOMPARE(next->CamerasAtOnce(), 8);
        QVERIFY(Choice(*next, 8)->isChecked());
    }

    // Slow cameras, so the run lasts long enough to look at the menu.
    m_window.reset();
    m_simulator.reset();
    camsim::CameraConfig slow = Camera(0);
    slow.delayMs = 1500;
    OpenWithFleet({slow});
    QCOMPARE(m_window->CamerasAtOnce(), 8);
    QTest::mouseClick(Button(*m_window, "acquireButton"), Qt::LeftButton);
    QVERIFY(m_window->IsBusy());
    auto* menu = m_window->findChild<QMenu*>(QStringLiteral("camerasAtOnceMenu"));
    QVERIFY(!menu->menuAction()->isEnabled());
    // Even a choice made some other way leaves the run and the setting alone.
    Choice(*m_window, 2)->trigger();
    QCOMPARE(m_window->CamerasAtOnce(), 8);
    QVERIFY(Choice(*m_window, 8)->isChecked());
    QVERIFY(!Choice(*m_window, 2)->isChecked());
    QCOMPARE(ReadCamerasAtOnce(), 8);
    WaitForRunEnd();
    QVERIFY(menu->menuAction()->isEnabled());
}

void MainWindowFleetRunTest::camerasAtOnceOverlapSilentCameras_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<bool>("overlap");
    QTest::newRow("1, one after another") << 1 << false;
    QTest::newRow("4 at once") << 4 << true;
    QTest::newRow("16 at once") << 16 << true;
}

// Two silent cameras among six. One camera after another, the second silent
// camera is asked only after the first one's entry was logged; with several
// at once both wait together. Either way the entries come in list order,
// the counter ends at the last camera, the keep-awake service is poked and
// the log file holds the run.
void MainWindowFleetRunTest::camerasAtOnceOverlapSilentCameras()
{
    QFETCH(int, cameras);
    QFETCH(bool, overlap);
    HttpTimeouts timeouts;
    timeouts.connectMs = 5000;
    timeouts.sendReceiveMs = 2000;
    SetHttpTimeoutsForTesting(timeouts);
    OpenWithFleet({Camera(0), Camera(1, camsim::Fault::Silent), Camera(2), Camera(3), Camera(4, camsim::Fault::Silent),
                   Camera(5)});
    ChooseCamerasAtOnce(cameras);

    LogWindow* logWindow = nullptr;
    bool firstSilentLogged = false;
    QTest::mouseClick(Button(*m_window, "acquireButton"), Qt::LeftButton);
    logWindow = m_window->CurrentLogWindow();
    QVERIFY(logWindow);
    // The moment the second silent camera has its request.
    QTRY_VERIFY_WITH_TIMEOUT(!m_simulator->RequestsOf("cam4").empty(), 30000);
    for (const Row& row : RowsOf(*logWindow))
        firstSilentLogged = firstSilentLogged || row.host == QString::fromStdString(Address(1));
    QCOMPARE(!firstSilentLogged, overlap);
    WaitForRunEnd();

    const std::vector<Row> rows = RowsOf(*logWindow);
    std::vector<Row> expected = {{"001", ""}};
    for (int i = 0; i < 6; ++i)
        expected.push_back({i == 1 || i == 4 ? "301" : "005", QString::fromStdString(Address(i))});
    expected.push_back({"002", ""});
    QCOMPARE(Describe(rows), Describe(expected));
    QCOMPARE(logWindow->findChild<QLabel*>(QStringLiteral("counterLabel"))->text(), QStringLiteral("6 / 6"));
    QVERIFY(m_pokes->load() > 0);
    QVERIFY(!m_window->IsKeepAwakeTimerRunning());

    // The log file: the same entries in the same order.
    const std::string text = Sandbox::ReadFile(m_sandbox->File("Fenrowtool.log"));
    QStringList fileCodes;
    for (const QString& line : FromBytes(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype open = line.indexOf(QStringLiteral(".("));
        fileCodes << line.mid(open + 2, 3) + QLatin1Char(' ') + line.section(QLatin1Char('\t'), 1, 1);
    }
    QStringList listCodes;
    for (const Row& row : expected)
        listCodes << row.code + QLatin1Char(' ') + row.host;
    QCOMPARE(fileCodes, listCodes);
}

void MainWindowFleetRunTest::stopNowGivesUpTheCameraInProgress_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("dropping");
    QTest::addColumn<int>("cameras");
    // The log, with "silent", "dropping" and cam0, cam2 for the hosts.
    QTest::addColumn<QString>("log");
    QTest::newRow("silent camera, one at a time") << true << false << 1 << "001, 005 cam0, 301 silent, 003";
    QTest::newRow("silent camera, 4 at once") << true << false << 4 << "001, 005 cam0, 301 silent, 005 cam2, 003";
    QTest::newRow("host that drops packets") << false << true << 1 << "001, 005 cam0, 005 cam2, 301 dropping, 003";
    QTest::newRow("both, 2 at once") << true << true << 2 << "001, 005 cam0, 301 silent, 005 cam2, 301 dropping, 003";
}

// Stop while a camera that never answers is in progress: the button stays
// as Stop Now and the run goes on waiting; Stop Now gives the cameras in
// progress up, as unreachable (301), and the run ends as canceled long
// before the client's 20-second time-outs. The list: a camera, the silent
// camera, a camera, the host that drops packets.
void MainWindowFleetRunTest::stopNowGivesUpTheCameraInProgress()
{
    QFETCH(bool, silent);
    QFETCH(bool, dropping);
    QFETCH(int, cameras);
    QFETCH(QString, log);
    DroppingLoopbackPort droppingPort;
    QVERIFY2(droppingPort.Port() != 0, "no port that drops connection requests");
    std::vector<camsim::CameraConfig> fleet = {Camera(0)};
    if (silent)
        fleet.push_back(Camera(1, camsim::Fault::Silent));
    fleet.push_back(Camera(2));
    OpenWithFleet(fleet);
    if (dropping) {
        AddCamera(*m_window, QStringLiteral("127.0.0.1"), QString::number(droppingPort.Port()));
        CameraList(*m_window)->clearSelection();
        QCOMPARE(CameraList(*m_window)->GetItemCount(), static_cast<int>(fleet.size()) + 1);
    }
    ChooseCamerasAtOnce(cameras);
    QTest::mouseClick(Button(*m_window, "acquireButton"), Qt::LeftButton);
    LogWindow* logWindow = m_window->CurrentLogWindow();
    QVERIFY(logWindow);
    // The first camera is logged; the stuck ones are in progress a moment
    // later.
    QTRY_VERIFY_WITH_TIMEOUT(RowsOf(*logWindow).size() >= 2, 30000);
    QTest::qWait(1000);

    QPushButton* stop = Button(*logWindow, "stopButton");
    auto* notice = logWindow->findChild<QLabel*>(QStringLiteral("stopNoticeLabel"));
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(stop->isEnabled());
    QCOMPARE(stop->text(), QStringLiteral("Stop Now"));
    QCOMPARE(notice->text(), QStringLiteral("The run ends after the cameras in progress."));
    // The first stop waits for the cameras in progress.
    QTest::qWait(1500);
    QVERIFY(m_window->IsBusy());

    QElapsedTimer sinceStopNow;
    sinceStopNow.start();
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(!stop->isEnabled());
    QCOMPARE(notice->text(), QStringLiteral("The cameras in progress are given up; the run ends now."));
    WaitForRunEnd(15000);
    // The loop wakes for the give-up at once; the bound is what a user
    // waits for, with room for a loaded machine.
    QVERIFY2(sinceStopNow.elapsed() < 2000, qPrintable(QString::number(sinceStopNow.elapsed())));

    // The cameras taken are logged in list order, the stuck ones as
    // unreachable; no camera after them was started.
    QString described = Describe(RowsOf(*logWindow));
    described.replace(QString::fromStdString(Address(1)), QStringLiteral("silent"))
        .replace(QString::fromStdString(Address(0)), QStringLiteral("cam0"))
        .replace(QString::fromStdString(Address(2)), QStringLiteral("cam2"))
        .replace(QStringLiteral("127.0.0.1"), QStringLiteral("dropping"));
    QCOMPARE(described, log);
    QCOMPARE(stop->text(), QStringLiteral("Stop"));
    QCOMPARE(notice->text(), QString());
    // The log file as ever: the same entries.
    const QStringList lines = FromBytes(Sandbox::ReadFile(m_sandbox->File("Fenrowtool.log")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), log.count(QLatin1Char(',')) + 1);
    QVERIFY(lines.last().endsWith(QStringLiteral("(003)")));
}

// A run with three kinds of failure among six cameras, then Run Again on
// Failed Cameras: a new run over exactly those three, in list order, with
// its own 001 and 002, the camera list unchanged and the log file holding
// both runs. A second run again works on the second run's failures.
void MainWindowFleetRunTest::runAgainTakesExactlyTheFailedCameras()
{
    camsim::CameraConfig badPassword = Camera(3);
    badPassword.password = "secret";
    badPassword.cameraFilePassword = "wrong";
    camsim::CameraConfig unsupported = Camera(4);
    unsupported.model = "OCL-X999";
    OpenWithFleet({Camera(0), Camera(1, camsim::Fault::Refuse), Camera(2), badPassword, unsupported, Camera(5)});
    ChooseCamerasAtOnce(2);
    QTest::mouseClick(Button(*m_window, "acquireButton"), Qt::LeftButton);
    WaitForRunEnd();
    LogWindow* logWindow = m_window->CurrentLogWindow();
    QCOMPARE(logWindow->FailedCameraIndexes(), (std::vector<int>{1, 3, 4}));
    const std::size_t firstRequestsOfCam0 = m_simulator->RequestsOf("cam0").size();

    // The list changes after the run: the run again still takes the run's
    // cameras, and leaves the list as it is.
    AddCamera(*m_window, QStringLiteral("127.0.4.99"));
    const int listRows = CameraList(*m_window)->GetItemCount();
    QCOMPARE(listRows, 7);

    auto* action = logWindow->findChild<QAction*>(QStringLiteral("runAgainOnFailedAction"));
    QVERIFY(action);
    emit logWindow->List().customContextMenuRequested(logWindow->List().viewport()->rect().center());
    QVERIFY(action->isEnabled());
    action->trigger();
    WaitForRunEnd();
    logWindow->findChild<QMenu*>(QStringLiteral("logListMenu"))->hide();

    const auto host = [](int i) { return QString::fromStdString(Address(i)); };
    const std::vector<Row> expected = {{"001", ""}, {"301", host(1)}, {"302", host(3)}, {"201", host(4)}, {"002", ""}};
    QCOMPARE(Describe(RowsOf(*logWindow)), Describe(expected));
    QCOMPARE(logWindow->findChild<QLabel*>(QStringLiteral("counterLabel"))->text(), QStringLiteral("3 / 3"));
    QCOMPARE(CameraList(*m_window)->GetItemCount(), listRows);
    QCOMPARE(m_simulator->RequestsOf("cam0").size(), firstRequestsOfCam0);
    QCOMPARE(logWindow->FailedCameraIndexes(), (std::vector<int>{0, 1, 2}));

    const QStringList lines = FromBytes(Sandbox::ReadFile(m_sandbox->File("Fenrowtool.log")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 8 + 5);
    QVERIFY(lines[8].endsWith(QStringLiteral("(001)")));
    QVERIFY(lines[12].endsWith(QStringLiteral("(002)")));

    // Again: the same three, once more.
    action->trigger();
    WaitForRunEnd();
    QCOMPARE(Describe(RowsOf(*logWindow)), Describe(expected));
}

QTEST_MAIN(MainWindowFleetRunTest)
#include "MainWindowFleetRunTest.moc"
