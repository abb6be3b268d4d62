// Renders the main window and the log window after a run over the
// simulator's demo fleet, for the documentation. Not a test: it checks
// nothing and writes two PNG files.
//
// Usage: fenrow_screenshot_demo <output folder> <language tag>
// The interface language comes from the environment (LANGUAGE=ja, ...).
#include "core/res/StringTable.h"
#include "gui/app/QtTranslations.h"
#include "gui/common/UiStrings.h"
#include "gui/log/LogWindow.h"
#include "gui/main/CameraListView.h"
#include "tests/support/FleetWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform when none is set, so the images render without a
    // display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The check comes after QApplication is made, which takes Qt's own options out of argc and
    // argv first.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <language tag>\n", argv[0]);
        return 2;
    }
    const QString outputFolder = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    (void)InstallQtTranslations(UiStrings().Language());  // English needs no catalogue

    // The fleet is given the temporary folder for both of its folder arguments; it is removed when
    // folder goes out of scope at return.
    QTemporaryDir folder;
    const std::string path = ToBytes(folder.path());
    std::string error;
    const fenrow::test::FleetWindow opened =
        fenrow::test::OpenFleetWindow(camsim::DefaultDemoFleet(0), path, path, &error);
    if (!opened.window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    MainWindow& window = *opened.window;
    window.findChild<QLineEdit*>(QStringLiteral("hostEdit"))->setText(QStringLiteral("192.0.2.10"));
    window.findChild<QPushButton*>(QStringLiteral("acquireButton"))->click();

    QElapsedTimer waited;
    waited.start();
    // Pumps events in 50 ms slices until the run is over and Exit is enabled again; after 120 s it
    // gives up with exit code 1.
    while (window.IsBusy() || !window.findChild<QPushButton*>(QStringLiteral("exitButton"))->isEnabled()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (waited.elapsed() > 120000) {
            std::fprintf(stderr, "the demo run did not end\n");
            return 1;
        }
    }
    window.findChild<CameraListView*>(QStringLiteral("cameraList"))->SelectRow(1, true);
    LogWindow* logWindow = window.CurrentLogWindow();
    if (!logWindow) {
        std::fprintf(stderr, "no log window\n");
        return 1;
    }
    // Widens the log window by 30 percent (600 pixels become 780), then processes events so the
    // new size is laid out before the grab.
    logWindow->resize(logWindow->width() * 13 / 10, logWindow->height());
    QCoreApplication::processEvents();

    QDir().mkpath(outputFolder);
    // The file names carry the language tag: tag "ja" gives main-window-ja.png and
    // log-window-ja.png.
    const QString mainPath = QDir(outputFolder).filePath(QStringLiteral("main-window-") + tag + QStringLiteral(".png"));
    const QString logPath = QDir(outputFolder).filePath(QStringLiteral("log-window-") + tag + QStringLiteral(".png"));
    if (!window.grab().save(mainPath) || !logWindow->grab().save(logPath)) {
        std::fprintf(stderr, "cannot write the images\n");
        return 1;
    }
    // On success the two paths are printed one per line and 0 is returned; failures return 1, and
    // a short command line returns 2.
    std::printf("%s\n%s\n", qPrintable(mainPath), qPrintable(logPath));
    return 0;
}
