// Measures how long the window thread goes without serving its events while
// a run over 64 simulated cameras is in progress. A 5 ms timer ticks on the
// window thread; the figure is the longest gap between two ticks, next to
// the run's length. The worker must never hold the window thread up, so the
// longest gap should stay near the timer period whatever the run does.
//
// Usage: gui_stall [camera delay in ms, default 20]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; loopback only.
#include "tests/support/FleetWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kCameraCount = 64;
constexpr int kTickMs = 5;

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int delayMs = argc > 1 ? std::max(0, std::atoi(argv[1])) : 20;

    std::vector<camsim::CameraConfig> fleet;
    for (int i = 0; i < kCameraCount; ++i) {
        camsim::CameraConfig camera;
        camera.name = "camera-" + std::to_string(i);
        camera.cardState = camsim::CardState::kMounted;
        camera.delayMs = delayMs;
        fleet.push_back(camera);
    }
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString();
    std::string error;
    const fenrow::test::FleetWindow opened = fenrow::test::OpenFleetWindow(fleet, path, path, &error);
    if (!opened.window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    MainWindow& window = *opened.window;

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
    std::printf("gui_stall: %d cameras, %d ms camera delay, run %.0f ms\n", kCameraCount, delayMs, runMs);
    std::printf("gui_stall: %zu ticks of %d ms; gap median %.2f ms, p99 %.2f ms, longest %.2f ms\n", gaps.size(),
                kTickMs, medianMs, p99Ms, maxMs);
    return 0;
}
