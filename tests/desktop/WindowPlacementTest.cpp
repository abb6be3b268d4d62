// Where the main window and the log window first appear, for screens of
// several sizes: the log window never covers the main window where the
// screen has room for both, and no window leaves the available area.
#include "gui/common/WindowPlacement.h"

#include <QTest>

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void mainWindow_data();
    void mainWindow();
    void copiesNeverCoincide();
    void logWindow_data();
    void logWindow();
    void commonScreens_data();
    void commonScreens();
};

namespace {

const QSize kMain(976, 580);
const QSize kLog(976, 560);
const QSize kSmallest(330, 280);
constexpr int kStep = 28;

}  // namespace

void WindowPlacementTest::mainWindow_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QPoint>("expected");

    // 2048 wide: room for two side by side, so the pair is centred.
    QTest::newRow("wide screen, first copy") << QRect(0, 0, 2048, 1152) << 1 << QPoint(48, 286);
    QTest::newRow("wide screen, third copy") << QRect(0, 0, 2048, 1152) << 3 << QPoint(48 + 2 * kStep, 286 + 2 * kStep);
    // 1280 x 1200: one above the other.
    QTest::newRow("tall screen") << QRect(0, 0, 1280, 1200) << 1 << QPoint(152, 20);
    // 1280 x 900: neither, so centred.
    QTest::newRow("small screen") << QRect(0, 0, 1280, 900) << 1 << QPoint(152, 160);
    QTest::newRow("small screen, tenth copy stays on it") << QRect(0, 0, 1280, 900) << 10 << QPoint(304, 320);
    QTest::newRow("panel at the top") << QRect(0, 30, 1280, 870) << 1 << QPoint(152, 175);
    QTest::newRow("window larger than the screen") << QRect(0, 0, 800, 600) << 4 << QPoint(0, 20);
}

void WindowPlacementTest::mainWindow()
{
    QFETCH(QRect, available);
    QFETCH(int, slot);
    QFETCH(QPoint, expected);
    QCOMPARE(MainWindowPosition(available, kMain, slot, kStep), expected);
}

void WindowPlacementTest::copiesNeverCoincide()
{
    const QRect available(0, 0, 1920, 1080);
    QList<QPoint> seen;
    for (int slot = 1; slot <= 10; ++slot) {
        const QPoint position = MainWindowPosition(available, kMain, slot, kStep);
        QVERIFY2(!seen.contains(position), qPrintable(QStringLiteral("slot %1").arg(slot)));
        QVERIFY(available.contains(QRect(position, kMain)));
        seen.append(position);
    }
}

void WindowPlacementTest::logWindow_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QRect>("expectedLog");
    QTest::addColumn<QPoint>("expectedMain");

    // Room for the log window as it opens: the main window stays.
    QTest::newRow("room on the right") << QRect(0, 0, 2048, 1152) << QRect(QPoint(48, 286), kMain)
                                       << QRect(QPoint(1024, 286), kLog) << QPoint(48, 286);
    QTest::newRow("room on the left only") << QRect(0, 0, 2048, 1152) << QRect(QPoint(1050, 100), kMain)
                                           << QRect(QPoint(74, 100), kLog) << QPoint(1050, 100);
    QTest::newRow("room below") << QRect(0, 0, 1280, 1200) << QRect(QPoint(152, 20), kMain)
                                << QRect(QPoint(152, 600), kLog) << QPoint(152, 20);
    QTest::newRow("below, down to the screen's edge")
        << QRect(0, 0, 1280, 1200) << QRect(QPoint(152, 60), kMain) << QRect(QPoint(152, 640), kLog) << QPoint(152, 60);
    QTest::newRow("room above") << QRect(0, 0, 1280, 1200) << QRect(QPoint(152, 620), kMain)
                                << QRect(QPoint(152, 60), kLog) << QPoint(152, 620);
    // Room for the log window whole once the main window moves aside, the
    // shortest way: 88 px up rather than 376 px right.
    QTest::newRow("main window moves aside") << QRect(0, 0, 2048, 1152) << QRect(QPoint(600, 100), kMain)
                                             << QRect(QPoint(600, 592), kLog) << QPoint(600, 12);
    // No room for it whole anywhere: the main window moves to the edge and
    // the log window takes the larger room, here the one below.
    QTest::newRow("no room whole, below is larger")
        << QRect(0, 0, 1280, 900) << QRect(QPoint(152, 160), kMain) << QRect(152, 580, 976, 320) << QPoint(152, 0);
    QTest::newRow("panel at the top") << QRect(0, 30, 1280, 870) << QRect(QPoint(152, 175), kMain)
                                      << QRect(152, 610, 976, 290) << QPoint(152, 30);
    // A screen too small for the main window and the smallest log window:
    // the log window keeps its size and covers as little as it can.
    QTest::newRow("no room at all") << QRect(0, 0, 1024, 768) << QRect(QPoint(24, 94), kMain)
                                    << QRect(QPoint(24, 208), kLog) << QPoint(24, 94);
}

void WindowPlacementTest::logWindow()
{
    QFETCH(QRect, available);
    QFETCH(QRect, mainFrame);
    QFETCH(QRect, expectedLog);
    QFETCH(QPoint, expectedMain);
    const LogWindowPlacement placement = ArrangeLogWindow(available, mainFrame, kLog, kSmallest);
    QCOMPARE(placement.log, expectedLog);
    QCOMPARE(placement.mainFrame, expectedMain);
    QVERIFY(available.contains(placement.log));
}

// The screens administrators have, with the main window where start-up puts
// it (first and tenth copy): both windows on the screen, apart, and the log
// window no smaller than it must be.
void WindowPlacementTest::commonScreens_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QRect>("expectedLog");
    QTest::addColumn<QPoint>("expectedMain");

    // Beside a centred main window there are 195 px: it moves to the left
    // edge and the log window takes the 390 px freed on the right.
    QTest::newRow("1366x768") << QRect(0, 0, 1366, 768) << 1 << QRect(976, 94, 390, 560) << QPoint(0, 94);
    // Already at the right edge: the room on its left is there at once.
    QTest::newRow("1366x768, tenth copy")
        << QRect(0, 0, 1366, 768) << 10 << QRect(0, 188, 390, 560) << QPoint(390, 188);
    // 944 px beside is more than 500 px below.
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << 1 << QRect(976, 250, 944, 560) << QPoint(0, 250);
    QTest::newRow("1920x1080, panel on the left")
        << QRect(48, 0, 1872, 1080) << 1 << QRect(1024, 250, 896, 560) << QPoint(48, 250);
    QTest::newRow("1920x1080, tenth copy")
        << QRect(0, 0, 1920, 1080) << 10 << QRect(0, 500, 944, 560) << QPoint(944, 500);
    // Room for both side by side: nothing moves, nothing shrinks.
    QTest::newRow("2560x1440") << QRect(0, 0, 2560, 1440) << 1 << QRect(QPoint(1280, 430), kLog) << QPoint(304, 430);
    QTest::newRow("2560x1440, tenth copy")
        << QRect(0, 0, 2560, 1440) << 10 << QRect(QPoint(1532, 682), kLog) << QPoint(556, 682);
}

void WindowPlacementTest::commonScreens()
{
    QFETCH(QRect, available);
    QFETCH(int, slot);
    QFETCH(QRect, expectedLog);
    QFETCH(QPoint, expectedMain);
    const QRect main(MainWindowPosition(available, kMain, slot, kStep), kMain);
    const LogWindowPlacement placement = ArrangeLogWindow(available, main, kLog, kSmallest);
    QCOMPARE(placement.log, expectedLog);
    QCOMPARE(placement.mainFrame, expectedMain);
    QVERIFY(available.contains(placement.log));
    QVERIFY(available.contains(QRect(placement.mainFrame, kMain)));
    QVERIFY(!placement.log.intersects(QRect(placement.mainFrame, kMain)));
    QVERIFY(placement.log.width() >= kSmallest.width() && placement.log.height() >= kSmallest.height());
}

QTEST_GUILESS_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
