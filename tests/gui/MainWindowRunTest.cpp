// Runs from the main window against simulated cameras on loopback: the three
// operations end to end, the state of every command during and after a run,
// Stop, the keep-awake timer, the automatic log write and the Save command,
// and the questions about unwritten log text.
#include "tests/gui/MainWindowTestKit.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/PrivateUserSettings.h"

#include "core/log/LogFile.h"
#include "core/platform/HeldFile.h"
#include "core/res/StringIds.h"
#include "gui/common/UiStrings.h"
#include "gui/log/LogListView.h"
#include "gui/log/LogWindow.h"
#include "gui/platform/KeepAwake.h"
#include "tests/support/FleetWindow.h"
#include "tests/support/Sandbox.h"
#include "tools/camsim/Simulator.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <map>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace gui_test;
using CodeMap = QMap<QString, QString>;
using StateMap = QMap<QString, int>;
using fenrow::test::ModalAnswerer;
using fenrow::test::Sandbox;

namespace {

constexpr int kRunTimeoutMs = 60000;

// A path with "/" between its parts: on Windows the program and the test
// may write either separator for the same file.
QString SlashPath(const QString& path)
{
    return QDir::fromNativeSeparators(path);
}

class FakeKeepAwake : public KeepAwake
{
public:
    explicit FakeKeepAwake(std::shared_ptr<std::atomic<int>> pokes) : m_pokes(std::move(pokes)) {}
    void Poke() override { ++*m_pokes; }

private:
    std::shared_ptr<std::atomic<int>> m_pokes;
};

camsim::CameraConfig Camera(const char* name, int cardState)
{
    camsim::CameraConfig camera;
    camera.name = name;
    camera.cardState = cardState;
    return camera;
}

// Six cameras, one for every kind of outcome a run can log.
std::vector<camsim::CameraConfig> OutcomeFleet()
{
    std::vector<camsim::CameraConfig> fleet;
    fleet.push_back(Camera("mounted", 2));
    fleet.push_back(Camera("idle", 1));
    fleet.back().auth = camsim::Auth::Basic;
    fleet.push_back(Camera("no-card", 0));
    fleet.push_back(Camera("bad-password", 2));
    fleet.back().password = "secret";
    fleet.back().cameraFilePassword = "wrong";
    fleet.push_back(Camera("unsupported", 2));
    fleet.back().model = "OCL-X999";
    fleet.push_back(Camera("refused", 2));
    fleet.back().fault = camsim::Fault::Refuse;
    return fleet;
}

std::vector<camsim::CameraConfig> SlowFleet(int count, int delayMs)
{
    std::vector<camsim::CameraConfig> fleet;
    for (int i = 0; i < count; ++i) {
        fleet.push_back(Camera("", 2));
        fleet.back().name = "slow-" + std::to_string(i);
        fleet.back().delayMs = delayMs;
    }
    return fleet;
}

QStringList CodesOf(const LogWindow& logWindow)
{
    QStringList codes;
    auto& list = const_cast<LogWindow&>(logWindow).List();
    for (int row = 0; row < list.GetItemCount(); ++row)
        codes << list.GetItemText(row, 0);
    return codes;
}

int CountLines(const std::string& text)
{
    int lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    return lines;
}

}  // namespace

class MainWindowRunTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void operationRunsOverEveryCameraAndWritesTheLog_data();
    void operationRunsOverEveryCameraAndWritesTheLog();
    void everyCommandIsHeldDuringARunAndGivenBackAfterIt();
    void stopEndsTheRunAfterTheCameraInProgress();
    void laterRunsReuseTheLogWindowAndAppendToTheFile();
    void runKeepsItsLinesInAJournalAndRecoversAKilledRunsOne();
    void failedAutomaticWriteOffersSaveAndTheQuestions();
    void fifoAsTheLogFileReports132WithoutWaiting();
    void closingTheLogWindowWithUnwrittenTextAsks131();
    void escapeClosesTheLogWindowAfterARun();
    void failedSaveCommandReports115AndKeepsTheText();

private:
    // A started simulator and a main window with the fleet imported.
    void OpenWithFleet(std::vector<camsim::CameraConfig> fleet);
    void Click(const char* buttonName);
    void WaitForRunEnd();
    // Runs "Acquire Information" over one camera with a log path that cannot
    // be written, acknowledging message 132 (m_autoSaveFailure); returns that
    // path.
    QString RunWithUnwritableLog();

    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<fenrow::test::PrivateUserSettings> m_settings;
    std::unique_ptr<camsim::Simulator> m_simulator;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ModalAnswerer> m_answerer;
    ModalAnswerer::Answered m_autoSaveFailure;
    std::shared_ptr<std::atomic<int>> m_pokes;
    QString m_previousFolder;
};

void MainWindowRunTest::init()
{
    m_sandbox = std::make_unique<Sandbox>();
    // Cameras at Once chosen elsewhere would change what a run does.
    m_settings = std::make_unique<fenrow::test::PrivateUserSettings>(FromBytes(m_sandbox->File("settings")));
    m_previousFolder = QDir::currentPath();
    // The log file lies in the folder that is current when the window opens.
    QDir::setCurrent(FromBytes(m_sandbox->Path()));
    m_answerer = std::make_unique<ModalAnswerer>();
    m_pokes = std::make_shared<std::atomic<int>>(0);
}

void MainWindowRunTest::cleanup()
{
    m_window.reset();
    m_simulator.reset();
    m_answerer.reset();
    QDir::setCurrent(m_previousFolder);
    m_settings.reset();
    m_sandbox.reset();
}

void MainWindowRunTest::OpenWithFleet(std::vector<camsim::CameraConfig> fleet)
{
    std::string error;
    // The window keeps its own log path: the file in the current folder.
    fenrow::test::FleetWindow opened = fenrow::test::OpenFleetWindow(std::move(fleet), m_sandbox->Path(), {}, &error);
    QVERIFY2(opened.window, error.c_str());
    m_simulator = std::move(opened.simulator);
    m_window = std::move(opened.window);
    m_window->SetKeepAwakeForTesting(std::make_unique<FakeKeepAwake>(m_pokes));
    m_window->SetKeepAwakePeriodForTesting(20);
    QCOMPARE(m_answerer->Seen().size(), 0);
    QCOMPARE(CameraList(*m_window)->GetItemCount(), static_cast<int>(m_simulator->Cameras().size()));
    m_answerer->Clear();
}

void MainWindowRunTest::Click(const char* buttonName)
{
    QPushButton* button = Button(*m_window, buttonName);
    QVERIFY2(button, buttonName);
    QTest::mouseClick(button, Qt::LeftButton);
}

void MainWindowRunTest::WaitForRunEnd()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsBusy() && Button(*m_window, "exitButton")->isEnabled(), kRunTimeoutMs);
}

QString MainWindowRunTest::RunWithUnwritableLog()
{
    OpenWithFleet({Camera("one", 2)});
    // A folder that is a regular file cannot hold the log, even for root.
    const std::string notAFolder = m_sandbox->File("not-a-folder");
    Sandbox::WriteFile(notAFolder, "x");
    const QString badPath = FromBytes(notAFolder + "/Fenrowtool.log");
    m_window->SetLogPath(badPath);
    m_autoSaveFailure = m_answerer->AnswerMessageBox(QMessageBox::Ok);
    Click("acquireButton");
    WaitForRunEnd();
    return badPath;
}

void MainWindowRunTest::operationRunsOverEveryCameraAndWritesTheLog_data()
{
    QTest::addColumn<QString>("button");
    // Expected code per camera; cameras left out may log what the card allows.
    QTest::addColumn<CodeMap>("codes");
    QTest::addColumn<StateMap>("cardStates");

    QTest::newRow("acquire") << "acquireButton"
                             << CodeMap{{"mounted", "005"},      {"idle", "006"},        {"no-card", "007"},
                                        {"bad-password", "302"}, {"unsupported", "201"}, {"refused", "301"}}
                             << StateMap{{"mounted", 2}, {"idle", 1}};
    QTest::newRow("mount") << "mountButton"
                           << CodeMap{{"idle", "009"},
                                      {"bad-password", "302"},
                                      {"unsupported", "201"},
                                      {"refused", "301"}}
                           << StateMap{{"idle", 2}, {"bad-password", 2}};
    QTest::newRow("unmount") << "unmountButton"
                             << CodeMap{{"mounted", "008"},
                                        {"bad-password", "302"},
                                        {"unsupported", "201"},
                                        {"refused", "301"}}
                             << StateMap{{"mounted", 1}, {"bad-password", 2}};
}

void MainWindowRunTest::operationRunsOverEveryCameraAndWritesTheLog()
{
    QFETCH(QString, button);
    QFETCH(CodeMap, codes);
    QFETCH(StateMap, cardStates);

    OpenWithFleet(OutcomeFleet());
    const auto cameras = m_simulator->Cameras();
    const int n = static_cast<int>(cameras.size());
    QCOMPARE(SlashPath(m_window->LogPath()), SlashPath(FromBytes(m_sandbox->File("Fenrowtool.log"))));

    Click(qPrintable(button));
    WaitForRunEnd();

    QCOMPARE(m_answerer->Seen().size(), 0);
    LogWindow* logWindow = m_window->CurrentLogWindow();
    QVERIFY(logWindow);
    QVERIFY(logWindow->isVisible());
    const QStringList logged = CodesOf(*logWindow);
    QCOMPARE(logged.size(), n + 2);
    QCOMPARE(logged.first(), QStringLiteral("001"));
    QCOMPARE(logged.last(), QStringLiteral("002"));
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromStdString(cameras[static_cast<std::size_t>(i)].name);
        if (codes.contains(name))
            QCOMPARE(name + QStringLiteral(": ") + logged.at(i + 1), name + QStringLiteral(": ") + codes.value(name));
    }
    for (auto it = cardStates.cbegin(); it != cardStates.cend(); ++it)
        QCOMPARE(m_simulator->CardStateOf(it.key().toStdString()), it.value());

    // The log file holds every row as one line, and nothing waits any more.
    const std::string file = Sandbox::ReadFile(m_sandbox->File("Fenrowtool.log"));
    QCOMPARE(CountLines(file), n + 2);
    for (const QString& code : codes)
        QVERIFY2(file.find("(" + code.toStdString() + ")") != std::string::npos, qPrintable(code));
    QVERIFY(m_window->IsLogSaved());
    QVERIFY(logWindow->Log().Pending().Empty());

    // The focus goes back to the button of the operation that ran.
    QCOMPARE(m_window->focusWidget(), Button(*m_window, qPrintable(button)));
}

void MainWindowRunTest::everyCommandIsHeldDuringARunAndGivenBackAfterIt()
{
    OpenWithFleet(SlowFleet(2, 700));
    CameraListView* list = CameraList(*m_window);

    Click("acquireButton");
    QVERIFY(m_window->IsBusy());
    for (const char* name : {"acquireButton", "mountButton", "unmountButton", "exitButton", "browseButton",
                             "addCameraButton", "importCameraFileButton", "deleteCameraButton"})
        QVERIFY2(!Button(*m_window, name)->isEnabled(), name);
    QVERIFY(!m_window->AboutAction()->isEnabled());
    QVERIFY(!m_window->findChild<QAction*>(QStringLiteral("closeAction"))->isEnabled());
    // The fields and the list stay usable.
    QVERIFY(Edit(*m_window, "hostEdit")->isEnabled());
    QVERIFY(list->isEnabled());

    LogWindow* logWindow = m_window->CurrentLogWindow();
    QVERIFY(logWindow);
    QVERIFY(logWindow->isVisible());
    QVERIFY(Button(*logWindow, "stopButton")->isEnabled());
    QVERIFY(!Button(*logWindow, "closeButton")->isEnabled());

    // Selecting rows, or Ctrl+A in the list, does not bring Delete back.
    list->setFocus();
    list->SelectRow(0, true);
    QVERIFY(!Button(*m_window, "deleteCameraButton")->isEnabled());
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list->GetSelectedRows(), (std::vector<int>{0, 1}));
    QVERIFY(!Button(*m_window, "deleteCameraButton")->isEnabled());
    // Nor does the Delete key delete them: it follows the button.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->GetItemCount(), 2);

    // The window cannot be closed, and a second run cannot start.
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    m_window->BeginRun();
    QCOMPARE(m_answerer->Seen().size(), 0);

    // The keep-awake service is poked while the run lasts.
    QVERIFY(m_window->IsKeepAwakeTimerRunning());
    QTRY_VERIFY_WITH_TIMEOUT(m_pokes->load() >= 3, 5000);

    WaitForRunEnd();
    QCOMPARE(CodesOf(*logWindow).size(), 4);  // exactly one run
    QVERIFY(!m_window->IsKeepAwakeTimerRunning());
    const int pokesAtEnd = m_pokes->load();
    QTest::qWait(150);
    QCOMPARE(m_pokes->load(), pokesAtEnd);

    for (const char* name :
         {"acquireButton", "mountButton", "unmountButton", "exitButton", "addCameraButton", "importCameraFileButton"})
        QVERIFY2(Button(*m_window, name)->isEnabled(), name);
    // The Delete rule applies again: rows are selected.
    QVERIFY(Button(*m_window, "deleteCameraButton")->isEnabled());
    QVERIFY(m_window->AboutAction()->isEnabled());
    QVERIFY(m_window->findChild<QAction*>(QStringLiteral("closeAction"))->isEnabled());
    QVERIFY(!Button(*logWindow, "stopButton")->isEnabled());
    QVERIFY(Button(*logWindow, "closeButton")->isEnabled());
    QCOMPARE(logWindow->focusWidget(), Button(*logWindow, "closeButton"));
    QCOMPARE(m_window->focusWidget(), Button(*m_window, "acquireButton"));
}

void MainWindowRunTest::stopEndsTheRunAfterTheCameraInProgress()
{
    OpenWithFleet(SlowFleet(4, 600));
    Click("mountButton");
    LogWindow* logWindow = m_window->CurrentLogWindow();
    QVERIFY(logWindow);
    QLabel* counter = logWindow->findChild<QLabel*>(QStringLiteral("counterLabel"));
    QTRY_COMPARE_WITH_TIMEOUT(counter->text(), QStringLiteral("2 / 4"), 10000);
    QVERIFY(Button(*logWindow, "stopButton")->isEnabled());
    QTest::mouseClick(Button(*logWindow, "stopButton"), Qt::LeftButton);
    QCOMPARE(Button(*logWindow, "stopButton")->text(), QStringLiteral("Stop Now"));
    WaitForRunEnd();

    // Camera 2 was finished and logged, then the run ended with 003.
    const QStringList codes = CodesOf(*logWindow);
    QCOMPARE(codes.size(), 4);
    QCOMPARE(codes.first(), QStringLiteral("001"));
    QCOMPARE(codes.last(), QStringLiteral("003"));
    QCOMPARE(counter->text(), QStringLiteral("2 / 4"));
    QCOMPARE(CountLines(Sandbox::ReadFile(m_sandbox->File("Fenrowtool.log"))), 4);
    QCOMPARE(m_window->focusWidget(), Button(*m_window, "mountButton"));
}

// The run's lines wait in a journal beside the log file while it goes on;
// the automatic write puts a killed run's journal, ended by 003, before
// them and leaves no journal behind.
void MainWindowRunTest::runKeepsItsLinesInAJournalAndRecoversAKilledRunsOne()
{
    const std::string killed = m_sandbox->File("Fenrowtool.log.fenrow-journal-Kil1ed");
    const std::string killedLine = "2026/12/14 08:49:00\tcam0\tMounted.(009)\r\n";
    Sandbox::WriteFile(killed, killedLine);
    OpenWithFleet(SlowFleet(2, 700));
    const auto journals = [this] {
        return fenrow::platform::FilesStartingWith(m_sandbox->Path(), "Fenrowtool.log.fenrow-journal-");
    };
    Click("acquireButton");
    QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(journals().size()), 2, 10000);
    std::string running;
    // By name: Windows joins the folder with another separator than the sandbox.
    for (const std::string& journal : journals()) {
        if (fenrow::platform::FileNameOfPath(journal) != fenrow::platform::FileNameOfPath(killed))
            running = Sandbox::ReadFile(journal);
    }
    QVERIFY2(running.find("Processing started.(001)") != std::string::npos, running.c_str());
    WaitForRunEnd();

    const std::string file = Sandbox::ReadFile(m_sandbox->File("Fenrowtool.log"));
    QCOMPARE(CountLines(file), 2 + 4);
    QCOMPARE(file.substr(0, killedLine.size()), killedLine);
    const std::string canceled =
        file.substr(killedLine.size(), file.find('\n', killedLine.size()) + 1 - killedLine.size());
    QVERIFY2(canceled.ends_with("\t\tProcessing canceled.(003)\r\n"), canceled.c_str());
    QVERIFY(file.substr(killedLine.size() + canceled.size()).starts_with(running));
    QCOMPARE(static_cast<int>(journals().size()), 0);
}

void MainWindowRunTest::laterRunsReuseTheLogWindowAndAppendToTheFile()
{
    OpenWithFleet({Camera("one", 2), Camera("two", 1)});
    Click("acquireButton");
    WaitForRunEnd();
    QPointer<LogWindow> first = m_window->CurrentLogWindow();
    QVERIFY(first);

    first->showMinimized();
    Click("unmountButton");
    QCOMPARE(m_window->CurrentLogWindow(), first.data());
    QVERIFY(!first->isMinimized());
    WaitForRunEnd();
    QCOMPARE(CodesOf(*first).size(), 4);  // the list shows the last run only
    QCOMPARE(CountLines(Sandbox::ReadFile(m_sandbox->File("Fenrowtool.log"))), 8);

    // A log window the user closed is made anew by the next run.
    QTest::mouseClick(Button(*first, "closeButton"), Qt::LeftButton);
    QCOMPARE(m_window->CurrentLogWindow(), nullptr);
    QTRY_VERIFY(first.isNull());
    Click("mountButton");
    QVERIFY(m_window->CurrentLogWindow());
    WaitForRunEnd();
    QCOMPARE(CountLines(Sandbox::ReadFile(m_sandbox->File("Fenrowtool.log"))), 12);
    QCOMPARE(m_answerer->Seen().size(), 0);

    // While the main window is disabled (as under the log window's save
    // dialog), activating it activates the log window instead.
    LogWindow* logWindow = m_window->CurrentLogWindow();
    m_window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_window.get()));
    m_window->setEnabled(false);
    logWindow->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(logWindow));
    m_window->activateWindow();
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(logWindow));
    m_window->setEnabled(true);
    m_window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_window.get()));
}

// A FIFO planted as the log in the start-up folder: the automatic write
// once waited in open() for a reader that never came.
void MainWindowRunTest::fifoAsTheLogFileReports132WithoutWaiting()
{
#ifdef _WIN32
    QSKIP("Windows has no FIFOs among files: a named pipe cannot stand where the log file goes");
#else
    const std::string fifo = m_sandbox->File("Fenrowtool.log");
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    OpenWithFleet({Camera("one", 2)});
    m_answerer->AnswerMessageBox(QMessageBox::Ok);
    Click("acquireButton");
    WaitForRunEnd();
    QCOMPARE(m_answerer->Seen().size(), 1);
    QCOMPARE(m_answerer->Seen().at(0).text, Tr(Ids::kAutoSaveLogFailed));
    QVERIFY(!m_window->IsLogSaved());
    QVERIFY(!m_window->CurrentLogWindow()->Log().Pending().Empty());
#endif
}

void MainWindowRunTest::failedAutomaticWriteOffersSaveAndTheQuestions()
{
    const QString badPath = RunWithUnwritableLog();
    QCOMPARE(m_answerer->Seen().size(), 1);
    QVERIFY(m_autoSaveFailure.Done());
    QCOMPARE(m_autoSaveFailure->text, Tr(Ids::kAutoSaveLogFailed));
    // Where: the file and the system's reason. Windows shows the path with
    // its own separators, and finds no path where a file stands in for a
    // folder.
#ifdef Q_OS_WIN
    const QString shownPath = QDir::toNativeSeparators(badPath);
    const int reason = ENOENT;
#else
    const QString shownPath = badPath;
    const int reason = ENOTDIR;
#endif
    QCOMPARE(m_autoSaveFailure->informativeText,
             Tr("where.log_write").arg(shownPath, FromBytes(LogFileErrorText(reason))));
    QCOMPARE(m_autoSaveFailure->icon, QMessageBox::Warning);
    QCOMPARE(m_autoSaveFailure->ownerObjectName, QStringLiteral("logWindow"));
    QVERIFY(m_window->isEnabled());
    QVERIFY(!m_window->IsLogSaved());
    LogWindow* logWindow = m_window->CurrentLogWindow();
    QPushButton* save = Button(*logWindow, "saveButton");
    QVERIFY(save->isVisible());
    QVERIFY(save->isEnabled());
    QVERIFY(!logWindow->Log().Pending().Empty());

    // An operation asks 130; No starts nothing.
    const auto startQuestion = m_answerer->AnswerMessageBox(QMessageBox::No);
    Click("mountButton");
    QCOMPARE(m_answerer->Seen().size(), 2);
    QCOMPARE(startQuestion->text, Tr(Ids::kAskStartUnsaved));
    QCOMPARE(startQuestion->defaultButton, QMessageBox::No);
    QVERIFY(!m_window->IsBusy());
    QCOMPARE(m_simulator->CardStateOf("one"), 2);
    QVERIFY(logWindow->isEnabled());

    // Exit asks 129; No keeps the window.
    const auto exitQuestion = m_answerer->AnswerMessageBox(QMessageBox::No);
    Click("exitButton");
    QCOMPARE(m_answerer->Seen().size(), 3);
    QCOMPARE(exitQuestion->text, Tr(Ids::kAskExitUnsaved));
    QVERIFY(m_window->isVisible());

    // The first Save proposes the bare file name; cancelling it keeps the
    // automatic path.
    QString proposed;
    const auto saveDialog = m_answerer->Answer([&proposed](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        proposed = widget->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("log"));
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Log Files (*.log)")});
        dialog->reject();
    });
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_answerer->Seen().size(), 4);
    QCOMPARE(saveDialog->title, QStringLiteral("Tesmara Fenrowtool"));
    QCOMPARE(saveDialog->ownerObjectName, QStringLiteral("logWindow"));
    QCOMPARE(proposed, QStringLiteral("Fenrowtool.log"));
    QCOMPARE(SlashPath(m_window->LogPath()), SlashPath(badPath));
    QVERIFY(save->isVisible());

    // Saving onto an existing file asks before, then appends to it.
    const std::string chosen = m_sandbox->File("kept.log");
    Sandbox::WriteFile(chosen, "earlier line\r\n");
    m_answerer->AnswerFileDialog(FromBytes(chosen));
    const auto replaceQuestion = m_answerer->AnswerMessageBox(QMessageBox::Yes);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_answerer->Seen().size(), 6);
    QCOMPARE(replaceQuestion->className, QStringLiteral("QMessageBox"));
    const std::string saved = Sandbox::ReadFile(chosen);
    QCOMPARE(saved.rfind("earlier line\r\n", 0), std::size_t(0));
    QCOMPARE(CountLines(saved), 1 + 3);
    QVERIFY(m_window->IsLogSaved());
    QVERIFY(!save->isVisible());
    QCOMPARE(SlashPath(m_window->LogPath()), SlashPath(FromBytes(chosen)));

    // Later runs go to the chosen file without a message; Exit asks nothing.
    Click("acquireButton");
    WaitForRunEnd();
    QCOMPARE(m_answerer->Seen().size(), 6);
    QCOMPARE(CountLines(Sandbox::ReadFile(chosen)), 1 + 3 + 3);
    Click("exitButton");
    QCOMPARE(m_answerer->Seen().size(), 6);
    QVERIFY(!m_window->isVisible());
}

void MainWindowRunTest::closingTheLogWindowWithUnwrittenTextAsks131()
{
    OpenWithFleet({Camera("one", 2)});
    const std::string notAFolder = m_sandbox->File("not-a-folder");
    Sandbox::WriteFile(notAFolder, "x");
    m_window->SetLogPath(FromBytes(notAFolder + "/Fenrowtool.log"));
    m_answerer->AnswerMessageBox(QMessageBox::Ok);
    Click("acquireButton");
    WaitForRunEnd();
    QPointer<LogWindow> logWindow = m_window->CurrentLogWindow();

    const auto closeQuestion = m_answerer->AnswerMessageBox(QMessageBox::Yes);
    QTest::mouseClick(Button(*logWindow, "closeButton"), Qt::LeftButton);
    QCOMPARE(m_answerer->Seen().size(), 2);
    QCOMPARE(closeQuestion->text, Tr(Ids::kAskCloseLogUnsaved));
    QCOMPARE(m_window->CurrentLogWindow(), nullptr);
    QVERIFY(m_window->IsLogSaved());
    QVERIFY(m_window->isEnabled());

    Click("exitButton");
    QCOMPARE(m_answerer->Seen().size(), 2);
    QVERIFY(!m_window->isVisible());
}

void MainWindowRunTest::escapeClosesTheLogWindowAfterARun()
{
    // The main window watches the log window until it is framed; its keys
    // stay the log window's own.
    OpenWithFleet({Camera("one", 2)});
    Click("acquireButton");
    WaitForRunEnd();
    const QPointer<LogWindow> logWindow = m_window->CurrentLogWindow();
    QVERIFY(logWindow);
    QTest::keyClick(logWindow.data(), Qt::Key_Escape);
    QCOMPARE(m_answerer->Seen().size(), 0);
    QVERIFY(m_window->CurrentLogWindow() == nullptr);
    QTRY_VERIFY(logWindow.isNull());
}

void MainWindowRunTest::failedSaveCommandReports115AndKeepsTheText()
{
#ifdef _WIN32
    QSKIP("Windows has no device that takes no byte, as /dev/full does, to fail the write after the choice");
#endif
    const QString badPath = RunWithUnwritableLog();
    LogWindow* logWindow = m_window->CurrentLogWindow();
    QPushButton* save = Button(*logWindow, "saveButton");
    QVERIFY(save->isVisible());

    // A name for a device that takes no byte: the write fails after the file
    // was chosen.
    const QString full = FromBytes(m_sandbox->File("full.log"));
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
    m_answerer->AnswerFileDialog(full);
    m_answerer->AnswerMessageBox(QMessageBox::Yes);  // replace the existing file?
    const auto failure = m_answerer->AnswerMessageBox(QMessageBox::Ok);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_answerer->Seen().size(), 4);
    QCOMPARE(failure->text, Tr(Ids::kSaveLogFailed));
    // The device is no regular file, which the log file must be.
    QCOMPARE(failure->informativeText, Tr("where.log_write").arg(full, QStringLiteral("Not a regular file")));
    QCOMPARE(failure->icon, QMessageBox::Warning);
    QCOMPARE(failure->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(failure->title, QStringLiteral("Tesmara Fenrowtool"));
    QCOMPARE(failure->ownerObjectName, QStringLiteral("logWindow"));
    QVERIFY(m_window->isEnabled());
    QVERIFY(!m_window->IsLogSaved());
    QCOMPARE(SlashPath(m_window->LogPath()), SlashPath(badPath));
    QVERIFY(save->isVisible());
    QVERIFY(!logWindow->Log().Pending().Empty());

    // The log window is disabled while a box of the main window is up, and
    // enabled again after it.
    std::vector<bool> logEnabledUnderBox;
    const auto answerAndNote = [&](QMessageBox::StandardButton button) {
        return m_answerer->Answer([&logEnabledUnderBox, logWindow, button](QWidget* widget) {
            logEnabledUnderBox.push_back(logWindow->isEnabled());
            qobject_cast<QMessageBox*>(widget)->button(button)->click();
        });
    };
    const auto badHost = answerAndNote(QMessageBox::Ok);
    AddCamera(*m_window, QString());
    const auto exitQuestion = answerAndNote(QMessageBox::No);
    Click("exitButton");
    QCOMPARE(m_answerer->Seen().size(), 6);
    QCOMPARE(badHost->text, ErrorText(Ids::kBadHostName, 103));
    QCOMPARE(exitQuestion->text, Tr(Ids::kAskExitUnsaved));
    QCOMPARE(logEnabledUnderBox, (std::vector<bool>{false, false}));
    QVERIFY(logWindow->isEnabled());
    QVERIFY(m_window->isVisible());

    // Yes to 130 starts the run; the unwritten lines go to the file ahead of
    // the new run's lines.
    const std::string goodPath = m_sandbox->File("after.log");
    m_window->SetLogPath(FromBytes(goodPath));
    const auto startQuestion = answerAndNote(QMessageBox::Yes);
    Click("mountButton");
    WaitForRunEnd();
    QCOMPARE(m_answerer->Seen().size(), 7);
    QCOMPARE(startQuestion->text, Tr(Ids::kAskStartUnsaved));
    QCOMPARE(logEnabledUnderBox.back(), false);
    const std::string written = Sandbox::ReadFile(goodPath);
    QCOMPARE(CountLines(written), 3 + 3);
    QVERIFY(m_window->IsLogSaved());
    Click("exitButton");
    QCOMPARE(m_answerer->Seen().size(), 7);
    QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(MainWindowRunTest)
#include "MainWindowRunTest.moc"
