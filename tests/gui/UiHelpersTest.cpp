// The small pieces under the main window: file filters, Qt's own
// translations, the camera list's row data and the window-thread check.
#include "core/platform/Platform.h"
#include "gui/app/QtTranslations.h"
#include "gui/common/WindowThread.h"
#include "gui/main/CameraListView.h"
#include "gui/main/FileFilter.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>
#include <QtCore/private/qhooks_p.h>

#include <atomic>
#include <thread>

class UiHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a table filter string (description and pattern pairs separated by "|" and
    // ending in "||") with the Qt filter ToQtFileFilter must give.
    void tableFiltersBecomeQtFilters_data();
    void tableFiltersBecomeQtFilters();
    void qtTranslationsFollowTheInterfaceLanguage();
    void listRowsOwnTheirPasswordUntilDeleted();
    void listIsAReportViewThatSortsNothing();
    void windowThreadIsTheApplicationsThreadOnly();
    void aRunThreadHandingWorkToTheWindowStaysUnknownToQt();
};

void UiHelpersTest::tableFiltersBecomeQtFilters_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("qt");
    // A bare description gets its patterns appended in parentheses, while a description that
    // already shows them is kept as it is.
    QTest::newRow("bare description") << "Text|*.csv||"
                                      << "Text (*.csv)";
    QTest::newRow("description with patterns") << "CSV Files (*.csv)|*.csv||"
                                               << "CSV Files (*.csv)";
    QTest::newRow("all files") << "All Files (*.*)|*.*||"
                               << "All Files (*.*)";
    // Semicolons between patterns become spaces, and separate filters are joined with ";;".
    QTest::newRow("two filters, several patterns") << "Logs|*.log;*.txt|All|*.*||"
                                                   << "Logs (*.log *.txt);;All (*.*)";
    QTest::newRow("translated description") << "CSV-Dateien (*.csv)|*.csv||"
                                            << "CSV-Dateien (*.csv)";
    QTest::newRow("empty") << ""
                           << "";
}

void UiHelpersTest::tableFiltersBecomeQtFilters()
{
    QFETCH(QString, table);
    QFETCH(QString, qt);
    QCOMPARE(ToQtFileFilter(table), qt);
}

void UiHelpersTest::qtTranslationsFollowTheInterfaceLanguage()
{
    namespace fp = fenrow::platform;
    QCOMPARE(QtCatalogueSuffix(fp::kLangChinese), QStringLiteral("zh_CN"));
    QCOMPARE(QtCatalogueSuffix(fp::kLangSpanish), QStringLiteral("es"));
    // 1049 has no catalogue suffix, so InstallQtTranslations returns false for it.
    QCOMPARE(QtCatalogueSuffix(1049), QString());
    QVERIFY(!InstallQtTranslations(1049));

    QVERIFY(InstallQtTranslations(fp::kLangGerman));
    // The "&Yes" text in Qt's QPlatformTheme context shows which Qt catalogue is installed: German
    // first, then French in its place.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    QVERIFY(InstallQtTranslations(fp::kLangFrench));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Oui"));
    // A language without a catalogue puts Qt's English back.
    QVERIFY(!InstallQtTranslations(1049));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

void UiHelpersTest::listRowsOwnTheirPasswordUntilDeleted()
{
    CameraListView list;
    list.setColumnCount(3);
    for (int i = 0; i < 4; ++i) {
        const int row = list.AppendRow(QStringLiteral("cam-%1").arg(i), QStringLiteral("80"), QStringLiteral("root"));
        QCOMPARE(row, i);
        list.SetRowPassword(row, QStringLiteral("pw%1").arg(i));
    }
    QTreeWidgetItem* doomed = list.topLevelItem(1);
    // The password is held apart from the columns, so it never shows as the row's text.
    QVERIFY(doomed->data(0, Qt::DisplayRole).toString() != QStringLiteral("pw1"));
    // Deleting row 1 moves the later rows up with their passwords, so row 1 now holds pw2.
    list.DeleteItemWithData(1);
    QCOMPARE(list.GetItemCount(), 3);
    QCOMPARE(list.GetRowPassword(1), QStringLiteral("pw2"));
    QVERIFY(list.HasRowPassword(0));

    list.DeleteItemWithData(7);  // no such row: nothing happens
    QCOMPARE(list.GetItemCount(), 3);

    list.DeleteAllItemsWithData();
    QCOMPARE(list.GetItemCount(), 0);
    // Once all rows are gone, asking for row 0's password gives an empty string.
    QCOMPARE(list.GetRowPassword(0), QString());
}

void UiHelpersTest::listIsAReportViewThatSortsNothing()
{
    CameraListView list;
    list.setColumnCount(3);
    list.AppendRow(QStringLiteral("b"), QStringLiteral("80"), QStringLiteral("root"));
    list.AppendRow(QStringLiteral("a"), QStringLiteral("80"), QStringLiteral("root"));
    list.show();
    // A click on the header would sort a sortable list; row 0 still reads "b", so the view keeps
    // the order rows were added in.
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(list.GetItemText(0, 0), QStringLiteral("b"));
    QVERIFY(!list.isSortingEnabled());
    QVERIFY(!list.rootIsDecorated());
    QVERIFY(list.allColumnsShowFocus());

    // With the second argument true the earlier selection stays, so both rows end up selected and
    // GetSelectedRows lists them in row order.
    list.SelectRow(1, true);
    list.SelectRow(0, true);
    QCOMPARE(list.GetSelectedRows(), (std::vector<int>{0, 1}));
}

void UiHelpersTest::windowThreadIsTheApplicationsThreadOnly()
{
    QCOMPARE(IsWindowThread(), true);
    bool onWorker = true;
    // The worker writes onWorker before join returns, so reading it after join needs no lock.
    std::thread worker([&onWorker] { onWorker = IsWindowThread(); });
    worker.join();
    QCOMPARE(onWorker, false);
}

namespace {

// The thread whose making of Qt objects is watched, and whether it made one.
std::atomic<std::thread::id> g_watchedThread;
// Both are atomics because NoteQtObject runs on whichever thread makes a QObject, alongside the
// test thread reading them.
std::atomic<bool> g_madeQtObject{false};

// Installed as the AddQObject hook, it is called for each QObject made while installed; only
// objects made on the watched thread set the flag.
void NoteQtObject(QObject*)
{
    if (std::this_thread::get_id() == g_watchedThread.load())
        g_madeQtObject = true;
}

}  // namespace

// A thread that makes a Qt object is taken on by Qt, which on Windows then
// watches it from a thread of its own to clean up after it; one of the
// run's threads ending while the program exited crashed it there. The
// run's threads hand their work to the window without that.
void UiHelpersTest::aRunThreadHandingWorkToTheWindowStaysUnknownToQt()
{
    QObject window;
    std::atomic<bool> ran{false};
    std::atomic<bool> onWorker{true};
    g_madeQtObject = false;
    // The previous hook is saved and put back after the worker joins, so later tests see the hook
    // as it was.
    const quintptr previousHook = qtHookData[QHooks::AddQObject];
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&NoteQtObject);
    std::thread worker([&] {
        // The worker sets the watched id first, so any QObject it makes afterwards, including
        // inside RunOnWindowThread, is noted.
        g_watchedThread = std::this_thread::get_id();
        onWorker = IsWindowThread();
        RunOnWindowThread(&window, [&ran] { ran = true; });
    });
    // QTRY_VERIFY keeps this thread's event loop turning, which lets the handed-over work run on
    // the window thread and set ran.
    QTRY_VERIFY(ran);
    worker.join();
    qtHookData[QHooks::AddQObject] = previousHook;
    g_watchedThread = std::thread::id();

    QVERIFY(!onWorker);
    QVERIFY2(!g_madeQtObject, "the run thread was taken on by Qt");
}

QTEST_MAIN(UiHelpersTest)
#include "UiHelpersTest.moc"
