// A stand-in copy of the program for the start-up tests, which need real
// separate processes. Prints one line per event on stdout.
//
//   app_probe slot      claims an instance slot like start-up does, prints
//                       "slot <n>" (or "refused"), and waits until stdin
//                       closes or it is killed. The copy in slot 1 shows a
//                       minimised stand-in main window and prints
//                       "came-forward minimized=<0|1> visible=<0|1>" when a
//                       refused copy asks it to come forward.
//   app_probe language [satellite folder]
//                       applies the interface language of the environment
//                       and prints "language <id> satellite <0|1>",
//                       "title <program title>" and "message109 <text>".
#include "core/res/StringIds.h"
#include "gui/app/Application.h"
#include "gui/app/FirstCopy.h"
#include "gui/common/UiStrings.h"
#include "gui/main/MainWindowName.h"

#include <QApplication>
#include <QDialog>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

void Print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int RunSlot(QApplication& application)
{
    Application app;
    if (!app.ClaimInstanceSlot()) {
        Print(QStringLiteral("refused"));
        return 3;
    }

    QDialog mainWindow;
    if (app.m_instance == 1) {
        mainWindow.setObjectName(QLatin1String(kMainWindowObjectName));
        mainWindow.setWindowTitle(Tr(Ids::kAppTitle) + app.GetInstanceSuffix());
        mainWindow.showMinimized();
        QObject::connect(app.FirstCopy(), &FirstCopyListener::comeForwardRequested, [&mainWindow] {
            Print(QStringLiteral("came-forward minimized=%1 visible=%2")
                      .arg(mainWindow.isMinimized() ? 1 : 0)
                      .arg(mainWindow.isVisible() ? 1 : 0));
        });
    }

    // A thread waits for the end of stdin: on Windows a socket notifier
    // cannot watch a pipe. The process ends soon after, so it is left to run.
    std::thread([&application] {
        char buffer[64];
        while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
        }
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    }).detach();
    Print(QStringLiteral("slot %1").arg(app.m_instance));
    return application.exec();
}

int RunLanguage(const char* satelliteFolder)
{
    Application app;
    if (satelliteFolder)
        app.SetSatelliteDirectoryForTesting(QString::fromLocal8Bit(satelliteFolder));
    app.ApplyInterfaceLanguage(UiLanguageFromSystemLocale());
    Print(QStringLiteral("language %1 satellite %2").arg(app.InterfaceLanguage()).arg(app.UsesSatellite() ? 1 : 0));
    Print(QStringLiteral("title ") + Tr(Ids::kAppTitle));
    Print(QStringLiteral("message109 ") + Tr(Ids::kTooManyCopies));
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "slot") == 0)
        return RunSlot(application);
    if (argc >= 2 && std::strcmp(argv[1], "language") == 0)
        return RunLanguage(argc >= 3 ? argv[2] : nullptr);
    std::fputs("usage: app_probe slot | language [satellite folder]\n", stderr);
    return 2;
}
