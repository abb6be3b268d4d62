/*
 * Tests the log window against a fake owner that counts the window's calls to it, so each test can
 * check what the window asked for as well as what it shows. init gives every test a fresh owner,
 * and MakeWindow builds and shows a window from the English string table. cleanup deletes the
 * window before the owner, because the window reports its own destruction to the owner. Log
 * entries go in through the window's OperationLog, often from another thread through RunOnWorker,
 * and the tests then read the list, the counter and the pending text. Layout tests compare
 * LayoutSnapshots taken before and after a resize, move or maximise.
 */
#include "tests/gui/log/FakeLogWindowOwner.h"

#include "core/platform/Platform.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "gui/common/DialogUnits.h"
#include "gui/common/ProgramIcon.h"
#include "gui/common/TextFit.h"
#include "gui/log/LogListView.h"
#include "gui/log/LogWindow.h"
#include "tests/support/English.h"
#include "tests/support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using fenrow::test::English;
using fenrow::test::ModalAnswerer;

namespace {

// Installed as the platform clock for the whole suite, so every row's time column and every
// pending line carry this one fixed time, and the expected strings can spell it out.
fenrow::platform::LocalTime FixedClock()
{
    return {2026, 3, 4, 5, 6, 7};
}

// Runs work on a thread of its own, as the run's worker does, and keeps the
// window thread's events flowing until it has finished.
void RunOnWorker(const std::function<void()>& work)
{
    // Atomic because the worker writes it while the window thread reads it in the loop below.
    std::atomic<bool> done{false};
    // The lambda captures work and done by reference; both outlive the thread because join runs
    // before this function returns.
    std::thread worker([&] {
        work();
        done.store(true);
    });
    // Pumps the window thread's events in slices of up to 20 ms until the work ends. A worker call
    // that waits for the window thread is served here, and without this loop both threads would
    // wait forever.
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // By now done is true, so join only reclaims a thread that has already finished.
    worker.join();
}

// Geometries of the window and its six named controls, each relative to its parent, taken by
// Snapshot so a test can compare the layout before and after a resize, move or maximise.
struct LayoutSnapshot
{
    QSize window;
    QRect list;
    QRect counter;
    QRect save;
    QRect separator;
    QRect stop;
    QRect close;
};

}  // namespace

// Each private slot is one Qt Test case, and a slot ending in _data supplies the rows its namesake
// runs once per row.
class LogWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void captionCarriesInstanceSuffix_data();
    void captionCarriesInstanceSuffix();
    void opensWithTemplateLayout();
    void columnsHaveHeadersAndWidths_data();
    void columnsHaveHeadersAndWidths();
    void workerRowsAppearInOrder();
    void hostBytesShowAsTheCameraListShowsThem_data();
    void hostBytesShowAsTheCameraListShowsThem();
    void secondRunEmptiesListButKeepsPendingText();
    void windowThreadCallsApplyDirectly();
    void stopAsksOnceThenStopNowGivesUp();
    void stopTextsFitInEveryLanguage_data();
    void stopTextsFitInEveryLanguage();
    void runStateControlsButtonsAndClosing();
    void failedCamerasAreOfferedForARunAgain();
    void saveButtonShownOnlyOnRequest();
    void enterDoesNothing();
    void closeWithSavedLogClosesAtOnce();
    void closeWithUnsavedLogAnswerNoStays();
    void closeWithUnsavedLogAnswerYesCloses();
    void closeIgnoredWhileQuestionOpen();
    void deletingWindowTellsOwner();
    void resizeKeepsControlsAnchored_data();
    void resizeKeepsControlsAnchored();
    void shrinksToItsSmallestSizeAndNoFurther();
    void screenReadersReadEachRowsKindAndTheListsNames();
    void repeatedResizingDoesNotDrift();
    void restoreFromMaximizedKeepsSelectionVisible();

private:
    // Stores the window in the QPointer, shows it and waits for it to be exposed. A failed wait
    // only logs a warning, so the test still goes on and its own checks decide the result.
    LogWindow* MakeWindow(const QString& suffix = QString());
    LayoutSnapshot Snapshot() const;
    template <typename T>
    T* Child(const char* name) const
    {
        // Finds a descendant by object name at any depth, which is Qt's default for findChild. It
        // returns nullptr once the window has been deleted, because the QPointer is then null.
        return m_window ? m_window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    // Recreated in init before every test, so each call counter and recorded list starts empty.
    std::unique_ptr<FakeLogWindowOwner> m_owner;
    // A QPointer becomes null when the window is deleted, whether by the test or by its own
    // deferred delete after a close. The tests check for that with QVERIFY(!m_window).
    QPointer<LogWindow> m_window;
};

void LogWindowTest::initTestCase()
{
    // Takes a plain function pointer; cleanupTestCase passes nullptr so that no later code keeps
    // the fixed clock.
    fenrow::platform::SetClockForTesting(&FixedClock);
}

void LogWindowTest::cleanupTestCase()
{
    fenrow::platform::SetClockForTesting(nullptr);
}

void LogWindowTest::init()
{
    m_owner = std::make_unique<FakeLogWindowOwner>();
}

void LogWindowTest::cleanup()
{
    // Deleting a null pointer does nothing, so this also covers tests where the window has already
    // deleted itself. The window goes before the owner because it reports its destruction to the
    // owner.
    delete m_window.data();
    // Closed windows delete themselves through deferred deletes; flushing them here lets them go
    // while their owner still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_owner.reset();
}

LogWindow* LogWindowTest::MakeWindow(const QString& suffix)
{
    // The window keeps a reference to the owner and a pointer to the string table, so both must
    // outlive it; the English table is used for every text this suite compares.
    m_window = new LogWindow(*m_owner, suffix, &English());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        qWarning("log window was not exposed");
    return m_window;
}

LayoutSnapshot LogWindowTest::Snapshot() const
{
    // Precondition: the window exists and has all six named controls, because each Child result is
    // dereferenced without a check.
    return {
        m_window->size(),
        Child<LogListView>("logList")->geometry(),
        Child<QLabel>("counterLabel")->geometry(),
        Child<QPushButton>("saveButton")->geometry(),
        Child<QFrame>("separatorLine")->geometry(),
        Child<QPushButton>("stopButton")->geometry(),
        Child<QPushButton>("closeButton")->geometry(),
    };
}

// The suffix is appended to the caption exactly as given, leading space included; an empty suffix
// leaves the bare caption.
void LogWindowTest::captionCarriesInstanceSuffix_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("caption");
    QTest::newRow("first copy") << QString() << QStringLiteral("Log List - Tesmara Fenrowtool");
    QTest::newRow("second copy") << QStringLiteral(" (2)") << QStringLiteral("Log List - Tesmara Fenrowtool (2)");
    QTest::newRow("tenth copy") << QStringLiteral(" (10)") << QStringLiteral("Log List - Tesmara Fenrowtool (10)");
}

void LogWindowTest::captionCarriesInstanceSuffix()
{
    QFETCH(QString, suffix);
    QFETCH(QString, caption);
    MakeWindow(suffix);
    QCOMPARE(m_window->windowTitle(), caption);
}

void LogWindowTest::opensWithTemplateLayout()
{
    MakeWindow();
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // The main window places it beside itself; alone it stays on the screen.
    QVERIFY(screen->availableGeometry().contains(m_window->frameGeometry().topLeft()));
    // The minimum size is SmallestSize, which shrinksToItsSmallestSizeAndNoFurther relies on when
    // it asks for less.
    QCOMPARE(m_window->minimumSize(), m_window->SmallestSize());

    auto* counter = Child<QLabel>("counterLabel");
    auto* save = Child<QPushButton>("saveButton");
    auto* stop = Child<QPushButton>("stopButton");
    auto* close = Child<QPushButton>("closeButton");
    auto* ok = Child<QPushButton>("okButton");
    // The OK button must exist even though it stays hidden and disabled. It is still the default
    // button, but a dialog's Return key only clicks a visible default button; enterDoesNothing
    // checks what follows.
    QVERIFY(counter && save && stop && close && ok);
    // Before any run the counter already reads a total of 30.
    QCOMPARE(counter->text(), QStringLiteral("0 / 30"));
    QVERIFY(counter->alignment() & Qt::AlignRight);
    QCOMPARE(save->text(), QStringLiteral("Save"));
    QCOMPARE(stop->text(), QStringLiteral("Stop"));
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QVERIFY(!save->isVisible());
    QVERIFY(!save->isEnabled());
    QVERIFY(stop->isVisible());
    QVERIFY(close->isVisible());
    QVERIFY(!ok->isVisible());
    QVERIFY(!ok->isEnabled());
    QVERIFY(ok->isDefault());
    // Equal cache keys mean the window icon shares its data with ProgramIcon; a null ProgramIcon
    // would make the comparison meaningless, hence the check first.
    QVERIFY(!ProgramIcon().isNull());
    QCOMPARE(m_window->windowIcon().cacheKey(), ProgramIcon().cacheKey());

    // The template's proportions: the list 510 of 526 units wide, the
    // buttons in the right margin and below the list.
    const LayoutSnapshot layout = Snapshot();
    QVERIFY(layout.list.left() > 0);
    // Top to bottom: counter, list, Save, separator, then Stop and Close side by side. The
    // separator spans exactly the list's width, and Close lines up with Save's right edge.
    QCOMPARE(layout.separator.left(), layout.list.left());
    QCOMPARE(layout.separator.width(), layout.list.width());
    QCOMPARE(layout.close.right(), layout.save.right());
    QCOMPARE(layout.close.top(), layout.stop.top());
    QVERIFY(layout.stop.right() < layout.close.left());
    QVERIFY(layout.save.top() > layout.list.bottom());
    QVERIFY(layout.separator.top() > layout.save.bottom());
    QVERIFY(layout.close.top() > layout.separator.bottom());
    QVERIFY(layout.counter.bottom() < layout.list.top());
    QVERIFY(layout.close.bottom() < layout.window.height());
    QVERIFY(layout.list.right() < layout.window.width());
}

void LogWindowTest::columnsHaveHeadersAndWidths_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QList<int>>("widths");
    // Column widths in template units, one per column. The two lists differ in every column except
    // 0, 3 and 4.
    const QList<int> latin = {55, 115, 115, 155, 155, 115, 115, 115, 115, 115};
    const QList<int> cjk = {55, 120, 120, 155, 155, 120, 120, 120, 120, 120};
    QTest::newRow("English") << fenrow::platform::kLangEnglish << latin;
    QTest::newRow("German") << fenrow::platform::kLangGerman << latin;
    QTest::newRow("Japanese") << fenrow::platform::kLangJapanese << cjk;
    QTest::newRow("Chinese") << fenrow::platform::kLangChinese << cjk;
}

void LogWindowTest::columnsHaveHeadersAndWidths()
{
    QFETCH(int, language);
    QFETCH(QList<int>, widths);
    const StringTable& strings = StringTable::ForLanguage(language);
    // Never shown: column widths are already set at construction, and cleanup still deletes the
    // window because m_window holds it.
    m_window = new LogWindow(*m_owner, QString(), &strings);
    LogListView& list = m_window->List();
    // String ids of the ten headers in column order; each must resolve to a non-empty text in the
    // language under test.
    const int headerIds[] = {104, 105, 106, 107, 153, 158, 155, 157, 156, 154};
    QCOMPARE(list.columnCount(), 10);
    for (int i = 0; i < 10; ++i) {
        const QString header = QString::fromStdString(strings.Get(headerIds[i]));
        QVERIFY(!header.isEmpty());
        QCOMPARE(list.headerItem()->text(i), header);
        // The table's width scaled from the templates' font to this one,
        // widened where the header needs more.
        const int scaled =
            std::max(DialogUnits(m_window->font()).scaledWidth(widths[i]), list.header()->sectionSizeHint(i));
        // Whatever the font, no column falls below its template number taken as pixels.
        QVERIFY2(list.columnWidth(i) >= widths[i], qPrintable(QString::number(i)));
        // Columns 1 and 3 may grow beyond the scaled width, to fit the full time and the message;
        // every other column must match it exactly.
        if (i == 1 || i == 3)
            QVERIFY2(list.columnWidth(i) >= scaled, qPrintable(QString::number(i)));
        else
            QCOMPARE(list.columnWidth(i), scaled);
    }
    // The full date and time shows whole in its column.
    QVERIFY(list.columnWidth(1) > list.fontMetrics().horizontalAdvance(QStringLiteral("2026/12/14 08:49:43")));
    if (language == fenrow::platform::kLangEnglish) {
        QCOMPARE(list.headerItem()->text(0), QStringLiteral("Code"));
        QCOMPARE(list.headerItem()->text(4), QStringLiteral("Memory Card Used/Total Capacity (MB)"));
        QCOMPARE(list.headerItem()->text(9), QStringLiteral("Manual"));
    }
    // Clicking a header does nothing and sorting is off, so rows stay in the order their entries
    // were made.
    QVERIFY(!list.header()->sectionsClickable());
    QVERIFY(!list.isSortingEnabled());
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
}

void LogWindowTest::workerRowsAppearInOrder()
{
    MakeWindow();
    OperationLog& log = m_window->Log();
    constexpr int kCameras = 40;
    // Which thread inserts each row: it must be the window thread.
    std::vector<QThread*> insertingThreads;
    connect(
        m_window->List().model(), &QAbstractItemModel::rowsInserted, m_window,
        [&] { insertingThreads.push_back(QThread::currentThread()); }, Qt::DirectConnection);
    // Makes 42 rows: the start entry, three card entries, 37 errors for cameras 4 to 40, and the
    // end entry, which is kCameras + 2.
    RunOnWorker([&] {
        log.ResetForRun();
        log.AddRunEntry(LogCode{1}, "");
        // The counter is set before each camera's entry; the last call leaves it at 40 / 40.
        log.SetCounter(1, kCameras);
        log.AddCardSuccessEntry("cam-a", Operation::Mount);
        log.SetCounter(2, kCameras);
        // The expected cell 1024 / 7456 is each of the used and total arguments divided by 1024:
        // 1048576 / 1024 = 1024 and 7634944 / 1024 = 7456.
        log.AddCardInfoEntry("cam-b", CardState::Mounted, 7634944, 1048576, 10110);
        log.SetCounter(3, kCameras);
        // A card that is not mounted shows a dash in each of its six card columns.
        log.AddCardInfoEntry("cam-c", CardState::NotMounted, 0, 0, 0);
        for (int i = 4; i <= kCameras; ++i) {
            log.SetCounter(i, kCameras);
            log.AddErrorEntry(LogCode{301}, "cam-" + std::to_string(i));
        }
        log.AddRunEntry(LogCode{2}, "");
    });

    LogListView& list = m_window->List();
    // All 42 rows exist by the time RunOnWorker returns, though the worker made every entry.
    QCOMPARE(list.GetItemCount(), kCameras + 2);
    QCOMPARE(insertingThreads.size(), static_cast<std::size_t>(kCameras + 2));
    for (QThread* thread : insertingThreads)
        QCOMPARE(thread, m_window->thread());
    QCOMPARE(Child<QLabel>("counterLabel")->text(), QStringLiteral("40 / 40"));

    // One row's index and its ten expected cell texts; only rows 0 to 4 and the last row are
    // checked in full.
    struct Expected
    {
        int row;
        const char* cells[10];
    };
    // Codes show zero-padded to three digits, as LogCode{1} shows as 001. Run rows leave the
    // camera and card columns empty.
    const Expected expected[] = {
        {0, {"001", "2026/03/04 05:06:07", "", "Processing started.", "", "", "", "", "", ""}},
        {1, {"009", "2026/03/04 05:06:07", "cam-a", "Mounting completed successfully.", "", "", "", "", "", ""}},
        {2,
         {"005", "2026/03/04 05:06:07", "cam-b", "Mounted.", "1024 / 7456", "Cannot Save", "Can Save", "Cannot Save",
          "Cannot Save", "Can Save"}},
        {3, {"006", "2026/03/04 05:06:07", "cam-c", "Not Mounted.", "-", "-", "-", "-", "-", "-"}},
        {4, {"301", "2026/03/04 05:06:07", "cam-4", "Failed to connect to the camera.", "", "", "", "", "", ""}},
        {kCameras + 1, {"002", "2026/03/04 05:06:07", "", "Processing completed.", "", "", "", "", "", ""}},
    };
    for (const Expected& e : expected) {
        for (int column = 0; column < 10; ++column)
            QCOMPARE(list.GetItemText(e.row, column), QString::fromUtf8(e.cells[column]));
    }
    // The log icons of the resources, attached at the start of the run:
    // information for the run and card rows, error for the failures.
    for (const QIcon& icon : list.Icons())
        QVERIFY(!icon.isNull());
    QCOMPARE(list.topLevelItem(0)->icon(0).cacheKey(), list.Icons()[0].cacheKey());
    QCOMPARE(list.topLevelItem(2)->icon(0).cacheKey(), list.Icons()[0].cacheKey());
    QCOMPARE(list.topLevelItem(4)->icon(0).cacheKey(), list.Icons()[2].cacheKey());

    // Every camera row in the order the entries were made.
    for (int i = 4; i <= kCameras; ++i)
        QCOMPARE(list.GetItemText(i, 2), QStringLiteral("cam-%1").arg(i));

    // The newest row is scrolled into view.
    QVERIFY(list.IsRowVisible(kCameras + 1));
    QVERIFY(!list.IsRowVisible(0));

    // The pending text is what the log file will hold: tab-separated lines ending in CR LF, with
    // each message followed by its code in parentheses. rfind at position 0 tests that the start
    // line comes first.
    const std::string pending = log.Pending().Snapshot();
    QVERIFY(pending.rfind("2026/03/04 05:06:07\t\t\tProcessing started.(001)\r\n", 0) == 0);
    QVERIFY(pending.find("cam-b\tMounted.(005)\t1024 / 7456\t") != std::string::npos);
}

// A host name is bytes from a camera file, which may be saved in Latin-1:
// the row names the same bytes the camera list shows, and the log file
// keeps them as they are.
void LogWindowTest::hostBytesShowAsTheCameraListShowsThem_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("cam-1") << QStringLiteral("cam-1");
    QTest::newRow("utf-8") << QByteArray("kamera-\xc3\xa9") << QStringLiteral("kamera-\u00e9");
    QTest::newRow("latin-1") << QByteArray("kamera-\xe9") << QStringLiteral("kamera-\u00e9");
    QTest::newRow("cut-off utf-8") << QByteArray("cam-\xe3\x81") << QStringLiteral("cam-\u00e3\u0081");
}

void LogWindowTest::hostBytesShowAsTheCameraListShowsThem()
{
    QFETCH(QByteArray, host);
    QFETCH(QString, shown);
    MakeWindow();
    OperationLog& log = m_window->Log();
    log.ResetForRun();
    // QByteArray::toStdString hands over the raw bytes, with no decoding.
    log.AddErrorEntry(LogCode{301}, host.toStdString());

    QCOMPARE(m_window->List().GetItemText(0, 2), shown);
    // The pending text holds the host's bytes unchanged between two tabs, whatever the list shows.
    QVERIFY(log.Pending().Snapshot().find("\t" + host.toStdString() + "\t") != std::string::npos);
}

void LogWindowTest::secondRunEmptiesListButKeepsPendingText()
{
    MakeWindow();
    OperationLog& log = m_window->Log();
    RunOnWorker([&] {
        // The second run's reset clears the list, but the pending text keeps the first run at its
        // front.
        log.ResetForRun();
        log.AddRunEntry(LogCode{1}, "");
        log.AddErrorEntry(LogCode{301}, "first-run");
        log.AddRunEntry(LogCode{2}, "");
    });
    const std::string firstRun = log.Pending().Snapshot();
    QVERIFY(!firstRun.empty());

    RunOnWorker([&] {
        log.ResetForRun();
        log.AddRunEntry(LogCode{1}, "");
        log.AddErrorEntry(LogCode{201}, "second-run");
    });
    LogListView& list = m_window->List();
    // Two rows: the second run's start and its error, since that run never logs an end.
    QCOMPARE(list.GetItemCount(), 2);
    QCOMPARE(list.GetItemText(1, 2), QStringLiteral("second-run"));
    QCOMPARE(list.GetItemText(1, 3), QStringLiteral("The specified camera is not supported with this tool."));
    const std::string both = log.Pending().Snapshot();
    // The first run's text is an exact prefix, and the second run's host is searched only after
    // it.
    QCOMPARE(both.substr(0, firstRun.size()), firstRun);
    QVERIFY(both.find("second-run", firstRun.size()) != std::string::npos);
}

void LogWindowTest::windowThreadCallsApplyDirectly()
{
    // Calls from the window thread itself must not wait for the window
    // thread (that would never return).
    MakeWindow();
    OperationLog& log = m_window->Log();
    // Called on the window thread without RunOnWorker, so each change must already show when the
    // call returns, with no events pumped.
    log.ResetForRun();
    log.AddRunEntry(LogCode{1}, "");
    log.SetCounter(3, 7);
    // PrepareForRun leaves the existing row and the counter as they were, and marks a run in
    // progress.
    m_window->PrepareForRun();
    QCOMPARE(m_window->List().GetItemCount(), 1);
    QCOMPARE(Child<QLabel>("counterLabel")->text(), QStringLiteral("3 / 7"));
    QVERIFY(m_window->IsRunInProgress());
}

void LogWindowTest::stopAsksOnceThenStopNowGivesUp()
{
    MakeWindow();
    m_window->PrepareForRun();
    auto* stop = Child<QPushButton>("stopButton");
    auto* notice = Child<QLabel>("stopNoticeLabel");
    QVERIFY(notice);
    // Taken before the first click, so the later check shows the button kept its place when its
    // text changed.
    const QRect stopBefore = stop->geometry();
    QVERIFY(stop->isEnabled());
    QCOMPARE(notice->text(), QString());

    // Stop: the run is asked to end after the cameras in progress, and the
    // button stays for the second stop.
    QTest::mouseClick(stop, Qt::LeftButton);
    // The first click asks the owner to stop the run once and does not give it up.
    QCOMPARE(m_owner->m_stopRunCalls, 1);
    QCOMPARE(m_owner->m_giveUpRunCalls, 0);
    QVERIFY(stop->isEnabled());
    QCOMPARE(stop->text(), QStringLiteral("Stop Now"));
    QCOMPARE(notice->text(), QStringLiteral("The run ends after the cameras in progress."));
    // Sized for both texts from the start: nothing moves.
    QCOMPARE(stop->geometry(), stopBefore);

    // Stop Now: the cameras in progress are given up; nothing is left to ask.
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(m_owner->m_stopRunCalls, 1);
    QCOMPARE(m_owner->m_giveUpRunCalls, 1);
    QVERIFY(!stop->isEnabled());
    QCOMPARE(notice->text(), QStringLiteral("The cameras in progress are given up; the run ends now."));
    // A third click lands on a disabled button, which emits no click, so the give-up count stays
    // at 1.
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(m_owner->m_giveUpRunCalls, 1);

    // After the run Stop is greyed and reads Stop again; the next run starts
    // with the first stop.
    RunOnWorker([&] { m_window->FinishRunState(); });
    QVERIFY(!stop->isEnabled());
    QCOMPARE(stop->text(), QStringLiteral("Stop"));
    QCOMPARE(notice->text(), QString());
    // A new run resets the two-stage Stop: the next click asks to stop again rather than give up.
    m_window->PrepareForRun();
    QVERIFY(stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(m_owner->m_stopRunCalls, 2);
    QCOMPARE(m_owner->m_giveUpRunCalls, 1);
    QCOMPARE(stop->text(), QStringLiteral("Stop Now"));
}

// The positions of the cameras with an error entry, as the run's entries
// come: every information code counts as done, every other camera code as
// failed, and 001, 002 and 003 are no camera's.
void LogWindowTest::failedCamerasAreOfferedForARunAgain()
{
    MakeWindow();
    OperationLog& log = m_window->Log();
    // The action is found by object name through the window, so the test can check its text and
    // state before any menu opens.
    auto* action = m_window->findChild<QAction*>(QStringLiteral("runAgainOnFailedAction"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Run Again on Failed Cameras"));
    m_window->PrepareForRun();
    // Among the seven camera entries, cam1, cam3, cam4 and cam6 fail, giving positions 1, 3, 4 and
    // 6. The start and cancel entries are not counted.
    RunOnWorker([&] {
        log.ResetForRun();
        log.AddRunEntry(LogCode::Started, "");
        log.AddCardInfoEntry("cam0", CardState::Mounted, 7634944, 1048576, 0);
        log.AddErrorEntry(LogCode::ConnectFailed, "cam1");
        log.AddCardInfoEntry("cam2", CardState::NoCard, 0, 0, 0);
        log.AddErrorEntry(LogCode::AuthFailed, "cam3");
        log.AddCardFailureEntry(CardResult::CardInUse, "cam4", Operation::Mount);
        log.AddCardSuccessEntry("cam5", Operation::Mount);
        log.AddErrorEntry(LogCode::NotSupported, "cam6");
        log.AddRunEntry(LogCode::Canceled, "");
    });
    QCOMPARE(m_window->FailedCameraIndexes(), (std::vector<int>{1, 3, 4, 6}));

    // The menu offers it only once the run is over.
    auto* list = &m_window->List();
    const QPoint inside = list->viewport()->rect().center();
    // Emitting the list's context-menu signal at the viewport centre opens the menu as a
    // right-click there would.
    emit list->customContextMenuRequested(inside);
    auto* menu = m_window->findChild<QMenu*>(QStringLiteral("logListMenu"));
    QVERIFY(menu);
    // QTRY_VERIFY polls while events run, as the menu may show only after the event loop turns.
    QTRY_VERIFY(menu->isVisible());
    // The failures are known, but the action stays disabled while the run is in progress.
    QVERIFY(!action->isEnabled());
    menu->hide();
    RunOnWorker([&] { m_window->FinishRunState(); });
    emit list->customContextMenuRequested(inside);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(action->isEnabled());
    // Triggering the enabled action asks the owner for a run again exactly once.
    action->trigger();
    QCOMPARE(m_owner->m_runAgainCalls, 1);
    menu->hide();

    // A run without an error entry has nothing to run again.
    m_window->PrepareForRun();
    RunOnWorker([&] {
        log.ResetForRun();
        log.AddRunEntry(LogCode::Started, "");
        log.AddCardSuccessEntry("cam1", Operation::Mount);
        log.AddRunEntry(LogCode::Completed, "");
    });
    RunOnWorker([&] { m_window->FinishRunState(); });
    QCOMPARE(m_window->FailedCameraIndexes(), std::vector<int>());
    emit list->customContextMenuRequested(inside);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!action->isEnabled());
    // QAction::trigger on a disabled action emits nothing, so the run-again count stays at 1.
    action->trigger();
    QCOMPARE(m_owner->m_runAgainCalls, 1);
    menu->hide();
}

void LogWindowTest::stopTextsFitInEveryLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("German") << fenrow::platform::kLangGerman;
    QTest::newRow("English") << fenrow::platform::kLangEnglish;
    QTest::newRow("French") << fenrow::platform::kLangFrench;
    QTest::newRow("Italian") << fenrow::platform::kLangItalian;
    QTest::newRow("Japanese") << fenrow::platform::kLangJapanese;
    QTest::newRow("Chinese") << fenrow::platform::kLangChinese;
    QTest::newRow("Spanish") << fenrow::platform::kLangSpanish;
}

// Stop, Stop Now and both notices show whole in every language, and the
// button keeps its place when its text changes.
void LogWindowTest::stopTextsFitInEveryLanguage()
{
    QFETCH(int, language);
    const StringTable& strings = StringTable::ForLanguage(language);
    m_window = new LogWindow(*m_owner, QString(), &strings);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->PrepareForRun();
    auto* stop = Child<QPushButton>("stopButton");
    auto* close = Child<QPushButton>("closeButton");
    auto* notice = Child<QLabel>("stopNoticeLabel");
    const QRect opening = stop->geometry();
    // MissingTextWidth must be 0 for each text checked here: both button texts in the opening
    // geometry, and both notices.
    QCOMPARE(MissingTextWidth(*stop), 0);

    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(stop->text(), QString::fromStdString(strings.Get(Ids::kStopNow)));
    QCOMPARE(stop->geometry(), opening);
    QCOMPARE(MissingTextWidth(*stop), 0);
    QVERIFY(stop->geometry().right() < close->geometry().left());
    QCOMPARE(notice->text(), QString::fromStdString(strings.Get(Ids::kStoppingAfterInProgress)));
    QCOMPARE(MissingTextWidth(*notice), 0);
    // The first notice must end before the counter label starts, so the two never overlap in any
    // language.
    QVERIFY(notice->geometry().right() < Child<QLabel>("counterLabel")->geometry().left());

    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(notice->text(), QString::fromStdString(strings.Get(Ids::kGivingUpInProgress)));
    QCOMPARE(MissingTextWidth(*notice), 0);
}

void LogWindowTest::runStateControlsButtonsAndClosing()
{
    MakeWindow();
    auto* save = Child<QPushButton>("saveButton");
    auto* stop = Child<QPushButton>("stopButton");
    auto* close = Child<QPushButton>("closeButton");

    m_window->PrepareForRun();
    QVERIFY(save->isEnabled());
    QVERIFY(!save->isVisible());
    QVERIFY(stop->isEnabled());
    QVERIFY(!close->isEnabled());

    // No way to close the window while the run writes into it.
    m_window->reject();
    QTest::keyClick(m_window, Qt::Key_Escape);
    m_window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_window);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_owner->m_destroyedCalls, 0);

    // The end of the run is handled on the worker.
    RunOnWorker([&] { m_window->FinishRunState(); });
    QVERIFY(!m_window->IsRunInProgress());
    QVERIFY(save->isEnabled());
    QVERIFY(!stop->isEnabled());
    QVERIFY(close->isEnabled());
    // After the run, focus moves to Close, so the Escape below closes the window.
    QCOMPARE(m_window->focusWidget(), static_cast<QWidget*>(close));

    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
    // Closing tells the owner at once, before any deferred delete runs.
    QCOMPARE(m_owner->m_destroyedCalls, 1);
}

void LogWindowTest::saveButtonShownOnlyOnRequest()
{
    MakeWindow();
    auto* save = Child<QPushButton>("saveButton");
    // Called from the worker, as a run would call it; the button must be shown and enabled once
    // the call returns.
    RunOnWorker([&] { m_window->ShowSaveButton(true); });
    QVERIFY(save->isVisible());
    QVERIFY(save->isEnabled());

    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_owner->m_saveLogAsCalls, 1);

    // Called on the window thread; hiding also disables, so the click below emits nothing.
    m_window->ShowSaveButton(false);
    QVERIFY(!save->isVisible());
    QVERIFY(!save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_owner->m_saveLogAsCalls, 1);
}

void LogWindowTest::enterDoesNothing()
{
    MakeWindow();
    m_window->PrepareForRun();
    RunOnWorker([&] { m_window->FinishRunState(); });
    m_window->List().setFocus();
    // Both Return and Enter are sent with the list focused; neither may close the window or stop
    // anything.
    QTest::keyClick(m_window, Qt::Key_Return);
    QTest::keyClick(m_window, Qt::Key_Enter);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_window);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_owner->m_destroyedCalls, 0);
    QCOMPARE(m_owner->m_stopRunCalls, 0);
}

void LogWindowTest::closeWithSavedLogClosesAtOnce()
{
    MakeWindow();
    m_owner->m_logSaved = true;
    ModalAnswerer answerer;
    QTest::mouseClick(Child<QPushButton>("closeButton"), Qt::LeftButton);
    // With the log saved, no question appears and the window closes at once.
    QCOMPARE(answerer.Seen().size(), 0);
    QCOMPARE(m_owner->m_destroyedCalls, 1);
    // No question means the main window is never disabled or re-enabled.
    QVERIFY(m_owner->m_mainWindowEnabled.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deferred delete removes the window, and deleting it does not report a second destruction
    // to the owner.
    QVERIFY(!m_window);
    QCOMPARE(m_owner->m_destroyedCalls, 1);
}

void LogWindowTest::closeWithUnsavedLogAnswerNoStays()
{
    MakeWindow();
    m_owner->m_logSaved = false;
    ModalAnswerer answerer;
    // The returned handle records the message box when it appears; its fields are read after the
    // click has answered it.
    const auto question = answerer.AnswerMessageBox(QMessageBox::No);
    QTest::mouseClick(Child<QPushButton>("closeButton"), Qt::LeftButton);

    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(question->className, QStringLiteral("QMessageBox"));
    QCOMPARE(question->title, QStringLiteral("Tesmara Fenrowtool"));
    QCOMPARE(question->text,
             QStringLiteral("The log file is not saved yet.\nAre you sure you want to close the log window?"));
    QCOMPARE(question->icon, QMessageBox::Warning);
    QCOMPARE(question->buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(question->defaultButton, QMessageBox::No);
    // The question is parented on the log window itself.
    QCOMPARE(question->owner, static_cast<QWidget*>(m_window.data()));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_window);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_owner->m_destroyedCalls, 0);
    // Answering No neither marks the log saved nor closes the window.
    QVERIFY(m_owner->m_setLogSavedCalls.empty());
    // The main window is disabled while the question is up and enabled again after, in that order.
    QCOMPARE(m_owner->m_mainWindowEnabled, (std::vector<bool>{false, true}));
}

void LogWindowTest::closeWithUnsavedLogAnswerYesCloses()
{
    MakeWindow();
    m_owner->m_logSaved = false;
    ModalAnswerer answerer;
    const auto question = answerer.AnswerMessageBox(QMessageBox::Yes);
    // Escape takes the same route as the Close button.
    QTest::keyClick(m_window, Qt::Key_Escape);

    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(question->text,
             QStringLiteral("The log file is not saved yet.\nAre you sure you want to close the log window?"));
    // Answering Yes marks the log saved through the owner before the window closes.
    QCOMPARE(m_owner->m_setLogSavedCalls, (std::vector<bool>{true}));
    QCOMPARE(m_owner->m_mainWindowEnabled, (std::vector<bool>{false, true}));
    QCOMPARE(m_owner->m_destroyedCalls, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_window);
    QCOMPARE(m_owner->m_destroyedCalls, 1);
}

void LogWindowTest::closeIgnoredWhileQuestionOpen()
{
    MakeWindow();
    m_owner->m_logSaved = false;
    ModalAnswerer answerer;
    // Stays at -1 if the handler never ran, which the comparison below would catch.
    int nestedBoxes = -1;
    answerer.Answer([&](QWidget* box) {
        // A second close while the question is up must not ask again; should
        // it ask, this answers the second box so the test ends either way.
        // The question itself is never polled: reject() returns at once
        // unless it opens a box of its own.
        ModalAnswerer nested;
        nested.AnswerMessageBox(QMessageBox::No);
        m_window->reject();
        nestedBoxes = static_cast<int>(nested.Seen().size());
        // Answers the outer question with No, so close() returns and the window stays.
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
    });
    m_window->close();
    QCOMPARE(answerer.Seen().size(), 1);
    QCOMPARE(nestedBoxes, 0);
    QVERIFY(m_window);
    QVERIFY(m_window->isVisible());
}

void LogWindowTest::deletingWindowTellsOwner()
{
    MakeWindow();
    QCOMPARE(m_owner->m_destroyedCalls, 0);
    // Deleting the window directly, with no close, still tells the owner once.
    delete m_window.data();
    QCOMPARE(m_owner->m_destroyedCalls, 1);
}

void LogWindowTest::resizeKeepsControlsAnchored_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("both") << 40 << 30;
    QTest::newRow("wider") << 120 << 0;
    QTest::newRow("taller") << 0 << 90;
}

void LogWindowTest::resizeKeepsControlsAnchored()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    MakeWindow();
    const LayoutSnapshot before = Snapshot();
    m_window->resize(before.window + QSize(dx, dy));
    QTRY_COMPARE(m_window->size(), before.window + QSize(dx, dy));
    const LayoutSnapshot after = Snapshot();

    // The list's top-left corner stays fixed while it grows by the full change. The counter
    // follows the right edge only, and the three buttons follow the bottom-right corner. The
    // separator keeps its left edge and height, stays the same distance from the right edge and
    // moves down with the bottom.
    QCOMPARE(after.list.topLeft(), before.list.topLeft());
    QCOMPARE(after.list.size(), before.list.size() + QSize(dx, dy));
    QCOMPARE(after.counter, before.counter.translated(dx, 0));
    QCOMPARE(after.save, before.save.translated(dx, dy));
    QCOMPARE(after.stop, before.stop.translated(dx, dy));
    QCOMPARE(after.close, before.close.translated(dx, dy));
    QCOMPARE(after.separator.left(), before.separator.left());
    QCOMPARE(after.window.width() - after.separator.right(), before.window.width() - before.separator.right());
    QCOMPARE(after.separator.top(), before.separator.top() + dy);
    QCOMPARE(after.separator.height(), before.separator.height());
}

void LogWindowTest::shrinksToItsSmallestSizeAndNoFurther()
{
    // Beside the main window on a small screen the window opens smaller than
    // its template; every control must still show whole and apart.
    MakeWindow();
    const QSize opening = m_window->size();
    // With the window opened alone, its size is OpeningSize.
    QCOMPARE(opening, m_window->OpeningSize());
    const QSize smallest = m_window->SmallestSize();
    // Smallest is under half the opening width and below the opening height.
    QVERIFY2(smallest.width() < opening.width() / 2 && smallest.height() < opening.height(),
             qPrintable(QStringLiteral("smallest %1x%2").arg(smallest.width()).arg(smallest.height())));
    // Asks for 100 by 80 less than the smallest size; the minimum size set at opening holds it at
    // SmallestSize.
    m_window->resize(smallest - QSize(100, 80));
    QCoreApplication::processEvents();
    QCOMPARE(m_window->size(), smallest);

    const LayoutSnapshot after = Snapshot();
    const QRect client(QPoint(0, 0), after.window);
    for (const QRect& control : {after.list, after.counter, after.save, after.separator, after.stop, after.close})
        QVERIFY(client.contains(control));
    QVERIFY(!after.stop.intersects(after.close));
    QVERIFY(!after.list.intersects(after.save));
    QVERIFY(!after.list.intersects(after.counter));
    QVERIFY(after.stop.left() > 0);
    // The header and a few rows.
    const LogListView* list = Child<LogListView>("logList");
    // The viewport must be at least four text lines tall, room for the header and a few rows.
    QVERIFY2(list->viewport()->height() >= 4 * list->fontMetrics().height(),
             qPrintable(QString::number(list->viewport()->height())));
}

void LogWindowTest::screenReadersReadEachRowsKindAndTheListsNames()
{
    MakeWindow();
    OperationLog& log = m_window->Log();
    log.ResetForRun();
    log.AddRunEntry(LogCode::Started, "");
    // After these calls the counter reads 2 / 2, which its accessible name must match.
    log.SetCounter(1, 2);
    log.AddCardSuccessEntry("cam-a", Operation::Mount);
    log.SetCounter(2, 2);
    log.AddErrorEntry(LogCode{301}, "cam-b");

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&m_window->List());
    QVERIFY(list && list->tableInterface());
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Log List"));
    // The counter labels the list.
    QAccessibleInterface* counter = QAccessible::queryAccessibleInterface(Child<QLabel>("counterLabel"));
    QVERIFY(counter);
    QCOMPARE(counter->text(QAccessible::Name), QStringLiteral("2 / 2"));
    const auto labelled = counter->relations(QAccessible::Labelled);
    // The counter labels exactly one object, and that object is the list.
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), &m_window->List());

    // The code cell of each row says information or error, the camera, the
    // message and its code; the other cells read as they show.
    const LogListView& shown = m_window->List();
    const QString expected[] = {
        QStringLiteral("Information: Processing started. (001)"),
        QStringLiteral("Information, cam-a: %1 (%2)").arg(shown.GetItemText(1, 3), shown.GetItemText(1, 0)),
        QStringLiteral("Error, cam-b: Failed to connect to the camera. (301)"),
    };
    QAccessibleTableInterface* table = list->tableInterface();
    QCOMPARE(table->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* code = table->cellAt(row, 0);
        QVERIFY(code);
        QCOMPARE(code->text(QAccessible::Name), expected[row]);
        // Column 3's accessible name is exactly the text the cell shows.
        QCOMPARE(table->cellAt(row, 3)->text(QAccessible::Name), shown.GetItemText(row, 3));
    }
}

void LogWindowTest::repeatedResizingDoesNotDrift()
{
    MakeWindow();
    const LayoutSnapshot opening = Snapshot();
    // The last step is {0, 0}, so the window ends at its opening size. Geometries are compared
    // exactly, so any rounding that built up over the steps would show.
    const QSize steps[] = {{17, 3}, {251, 133}, {1, 1}, {90, 7}, {333, 0}, {0, 0}};
    for (const QSize& step : steps) {
        m_window->resize(opening.window + step);
        QTRY_COMPARE(m_window->size(), opening.window + step);
    }
    const LayoutSnapshot back = Snapshot();
    QCOMPARE(back.list, opening.list);
    QCOMPARE(back.counter, opening.counter);
    QCOMPARE(back.save, opening.save);
    QCOMPARE(back.separator, opening.separator);
    QCOMPARE(back.stop, opening.stop);
    QCOMPARE(back.close, opening.close);

    // Moving the window changes nothing inside it.
    m_window->move(m_window->pos() + QPoint(37, 21));
    QCoreApplication::processEvents();
    const LayoutSnapshot moved = Snapshot();
    QCOMPARE(moved.list, opening.list);
    QCOMPARE(moved.close, opening.close);
}

void LogWindowTest::restoreFromMaximizedKeepsSelectionVisible()
{
    MakeWindow();
    const QSize opening = m_window->size();
    OperationLog& log = m_window->Log();
    log.ResetForRun();
    // Two hundred rows, far more than the maximised list can show at once.
    for (int i = 0; i < 200; ++i)
        log.AddErrorEntry(LogCode{301}, "cam-" + std::to_string(i));
    LogListView& list = m_window->List();

    m_window->showMaximized();
    QTRY_VERIFY(m_window->isMaximized());
    // Waits until the window is more than 40 px taller than at opening, so the list has clearly
    // grown.
    QTRY_VERIFY(m_window->height() > opening.height() + 40);

    // Select the lowest row that the maximised list shows: after the restore
    // the list is shorter and, left alone, would no longer show it.
    list.scrollToTop();
    QCoreApplication::processEvents();
    // The row 3 px above the viewport's bottom is the lowest one the maximised list shows.
    const QModelIndex lowest = list.indexAt(QPoint(5, list.viewport()->height() - 3));
    QVERIFY(lowest.isValid());
    const int row = lowest.row();
    list.SelectRow(row);
    // Scrolls back to the top after selecting, as selecting may scroll; the row is still in view
    // at this height.
    list.scrollToTop();
    QVERIFY(list.IsRowVisible(row));

    m_window->showNormal();
    QTRY_COMPARE(m_window->size(), opening);
    // After the restore the list is shorter, so the window itself must scroll the selected row
    // back into view, and the selection must stay.
    QTRY_VERIFY(list.IsRowVisible(row));
    QCOMPARE(list.GetSelectedRow(), row);
}

// QTEST_MAIN creates the application object the widgets need and runs every slot. The moc include
// supplies the meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(LogWindowTest)
#include "LogWindowTest.moc"
