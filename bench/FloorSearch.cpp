// The floor of a held search: what any Qt window pays for the passes the
// search's handler makes, with nothing of the player's. Once the window
// shows, it makes ten passes a second for SPINDL_BENCH_PASS_SECONDS (15):
// each sets the read-out's caption (its figure changes every tenth pass) and
// lets events run for the rest of its 100 ms, in a nested event loop as the
// player's toolkit does; a refresh timer writes two more read-outs once a
// second, as the player's refresh tick does while a search is held. Then it
// writes the process's CPU time (every thread's) over the passes,
//   search held_ms=<n> cpu_ms=<n> polls=<passes>
// which is what spindl-bench-player writes for the player's search.
#include "bench/FirstShow.h"
#include "bench/ProcessCpu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int passMs = 100;

void pass(QLabel& readOut, int seconds)
{
    QElapsedTimer started;
    started.start();
    readOut.setVisible(true);
    readOut.setText(QStringLiteral("Forward Search (Seconds): %1").arg(seconds));
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    end.start(static_cast<int>(std::max<qint64>(0, passMs - started.elapsed())));
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const char* secondsText = std::getenv("SPINDL_BENCH_PASS_SECONDS");
    const int holdSeconds = secondsText != nullptr ? std::atoi(secondsText) : 15;
    if (holdSeconds < 1) {
        std::fprintf(stderr, "spindl-bench-floor-search: SPINDL_BENCH_PASS_SECONDS must be a whole number from 1\n");
        return 2;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.resize(377, 240);
    QLabel readOut(QStringLiteral("Forward Search (Seconds): "), &window);
    readOut.setGeometry(12, 46, 174, 19);
    QLabel elapsed(QStringLiteral("00:00"), &window);
    elapsed.setGeometry(313, 115, 35, 14);
    QLabel remaining(QStringLiteral("Time Remaining:   05:00"), &window);
    remaining.setGeometry(16, 134, 145, 16);

    int refreshed = 0;
    QTimer refresh;
    refresh.setTimerType(Qt::PreciseTimer);
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        ++refreshed;
        elapsed.setText(QString::asprintf("%02d:%02d", refreshed / 60, refreshed % 60));
        remaining.setText(
            QString::asprintf("Time Remaining:   %02d:%02d", (299 - refreshed) / 60, (299 - refreshed) % 60));
    });

    spindl::bench::reportAtFirstShow(window, [&] {
        QTimer::singleShot(std::chrono::seconds(1), &window, [&] {
            refresh.start(1000);
            QElapsedTimer held;
            held.start();
            const long cpuAtPress = spindl::bench::processCpuMilliseconds();
            // The handler's own count: 18 at the press, the seconds a tenth of it.
            int passes = 18;
            while (held.elapsed() < holdSeconds * 1000) pass(readOut, ++passes / 10);
            std::printf("search held_ms=%lld cpu_ms=%ld polls=%d\n", static_cast<long long>(held.elapsed()),
                        spindl::bench::processCpuMilliseconds() - cpuAtPress, passes - 18);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    window.show();
    return app.exec();
}
