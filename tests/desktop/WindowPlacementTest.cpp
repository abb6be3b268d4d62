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
};

namespace {

const QSize kMain(976, 580);
const QSize kLog(976, 560);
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
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("room on the right") << QRect(0, 0, 2048, 1152) << QRect(QPoint(48, 286), kMain)
                                       << QPoint(1024, 286);
    QTest::newRow("room on the left only") << QRect(0, 0, 2048, 1152) << QRect(QPoint(1050, 100), kMain)
                                           << QPoint(74, 100);
    QTest::newRow("room below") << QRect(0, 0, 1280, 1200) << QRect(QPoint(152, 20), kMain) << QPoint(152, 600);
    QTest::newRow("below, down to the screen's edge") << QRect(0, 0, 1280, 1200) << QRect(QPoint(152, 60), kMain)
                                                     << QPoint(152, 640);
    QTest::newRow("room above") << QRect(0, 0, 1280, 1200) << QRect(QPoint(152, 620), kMain) << QPoint(152, 60);
    // No room anywhere: stays on the screen and covers as little as it can.
    QTest::newRow("no room") << QRect(0, 0, 1280, 900) << QRect(QPoint(152, 160), kMain) << QPoint(152, 340);
}

void WindowPlacementTest::logWindow()
{
    QFETCH(QRect, available);
    QFETCH(QRect, mainFrame);
    QFETCH(QPoint, expected);
    const QPoint position = LogWindowPosition(available, mainFrame, kLog);
    QCOMPARE(position, expected);
    QVERIFY(available.contains(QRect(position, kLog)));
    if (available.width() >= mainFrame.width() + kLog.width() || available.height() >= mainFrame.height() + kLog.height())
        QVERIFY(!QRect(position, kLog).intersects(mainFrame));
}

QTEST_GUILESS_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
