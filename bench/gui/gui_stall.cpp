// Measures a run of the desktop application over a simulated fleet: how long
// it takes, and how long the window thread goes without serving its events
// meanwhile. A 5 ms timer ticks on the window thread; the stall figure is the
// longest gap between two ticks. The worker must never hold the window
// thread up, so the longest gap should stay near the timer period whatever
// the run does. With --cli, fenrowtool-cli then runs over the same fleet,
// still served, with --jobs set to the same number, for a side-by-side
// figure.
//
// Usage: gui_stall [camera delay in ms, default 20] [--cameras N] [--silent N]
//                  [--at-once N] [--cli PATH]
//   --cameras  cameras in the fleet, default 64
//   --silent   of these, cameras that never answer, spread evenly, default 0
//   --at-once  the main window's Cameras at Once, default 1
//   --cli      a fenrowtool-cli to time over the same fleet
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; loopback only. The
// window's setting goes to a temporary folder, never the user's settings.
#include "tests/support/FleetWindow.h"

#include "gui/main/CamerasAtOnce.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTickMs = 5;

struct Options
{
    int delayMs = 20;
    int cameras = 64;
    int silent = 0;
    int atOnce = 1;
    QString cli;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--cameras") == 0 && hasValue)
            options.cameras = std::atoi(argv[++i]);
        else if (std::strcmp(arg, "--silent") == 0 && hasValue)
            options.silent = std::atoi(argv[++i]);
        else if (std::strcmp(arg, "--at-once") == 0 && hasValue)
            options.atOnce = std::atoi(argv[++i]);
        else if (std::strcmp(arg, "--cli") == 0 && hasValue)
            options.cli = QString::fromLocal8Bit(argv[++i]);
        else if (arg[0] != '-')
            options.delayMs = std::max(0, std::atoi(arg));
        else
            return false;
    }
    const bool choice = std::find(kCamerasAtOnceChoices.begin(), kCamerasAtOnceChoices.end(), options.atOnce) !=
                        kCamerasAtOnceChoices.end();
    return choice && options.cameras >= 1 && options.cameras <= 64 && options.silent >= 0 &&
           options.silent <= options.cameras;
}

// The 1-based numbers of the silent cameras: the 8th of every 16, as
// bench/fleet.sh has them (8, 24, 40, 56 of 64), for up to four of 64.
bool IsSilent(int number, const Options& options)
{
    if (options.silent == 0)
        return false;
    const int period = options.cameras / options.silent;
    return number % period == period / 2 && number / period < options.silent;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: gui_stall [delay ms] [--cameras N] [--silent N] [--at-once 1|2|4|8|16] "
                     "[--cli PATH]\n");
        return 2;
    }
    QTemporaryDir folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());

    std::vector<camsim::CameraConfig> fleet;
    int silentCount = 0;
    for (int i = 0; i < options.cameras; ++i) {
        camsim::CameraConfig camera;
        camera.name = "camera-" + std::to_string(i);
        // One loopback address per camera, as bench/fleet.sh gives them.
        camera.address = "127.1.0." + std::to_string(i + 1);
        camera.cardState = camsim::CardState::kMounted;
        camera.delayMs = options.delayMs;
        if (IsSilent(i + 1, options)) {
            camera.fault = camsim::Fault::Silent;
            ++silentCount;
        }
        fleet.push_back(camera);
    }
    const std::string path = folder.path().toStdString();
    std::string error;
    const fenrow::test::FleetWindow opened = fenrow::test::OpenFleetWindow(fleet, path, path, &error);
    if (!opened.window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    MainWindow& window = *opened.window;
    // As a user chooses it: the menu's item.
    auto* choice = window.findChild<QAction*>(QStringLiteral("camerasAtOnce%1").arg(options.atOnce));
    if (!choice) {
        std::fprintf(stderr, "no menu item for %d cameras at once\n", options.atOnce);
        return 1;
    }
    choice->trigger();

    std::vector<qint64> gaps;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        gaps.push_back(sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    QElapsedTimer run;
    QTimer::singleShot(0, &window, [&] {
        sinceTick.start();
        ticker.start();
        run.start();
        window.findChild<QPushButton*>(QStringLiteral("acquireButton"))->click();
    });
    QTimer poll;
    poll.setInterval(kTickMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (run.isValid() && !window.IsBusy() &&
            window.findChild<QPushButton*>(QStringLiteral("exitButton"))->isEnabled())
            app.quit();
    });
    poll.start();
    app.exec();
    const double runMs = run.nsecsElapsed() / 1e6;
    ticker.stop();

    if (gaps.empty()) {
        std::fprintf(stderr, "no timer tick was seen\n");
        return 1;
    }
    std::sort(gaps.begin(), gaps.end());
    const double maxMs = gaps.back() / 1e6;
    const double p99Ms = gaps[gaps.size() * 99 / 100] / 1e6;
    const double medianMs = gaps[gaps.size() / 2] / 1e6;
    std::printf("gui_stall: %d cameras (%d silent), %d ms camera delay, %d at once, run %.0f ms\n", options.cameras,
                silentCount, options.delayMs, window.CamerasAtOnce(), runMs);
    std::printf("gui_stall: %zu ticks of %d ms; gap median %.2f ms, p99 %.2f ms, longest %.2f ms\n", gaps.size(),
                kTickMs, medianMs, p99Ms, maxMs);

    if (!options.cli.isEmpty()) {
        // The same fleet, still served, and the same camera file.
        QProcess cli;
        cli.setProgram(options.cli);
        cli.setArguments({QStringLiteral("info"), QStringLiteral("--cameras"), folder.path() + "/fleet.csv",
                          QStringLiteral("--jobs"), QString::number(options.atOnce), QStringLiteral("--log"),
                          folder.path() + "/cli.log", QStringLiteral("--lang"), QStringLiteral("1033"),
                          QStringLiteral("--quiet")});
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer cliRun;
        cliRun.start();
        cli.start();
        if (!cli.waitForFinished(300000)) {
            std::fprintf(stderr, "fenrowtool-cli did not finish\n");
            return 1;
        }
        std::printf("gui_stall: fenrowtool-cli info --jobs %d on the same fleet: run %.0f ms (exit status %d)\n",
                    options.atOnce, cliRun.nsecsElapsed() / 1e6, cli.exitCode());
    }
    return 0;
}
