// Measures the real window's status refresh: start-up, Play, then single
// ticks of Timer1 over the built-in virtual drive on simulated time,
// offscreen unless QT_QPA_PLATFORM says otherwise.
//
// Run under callgrind with collection off; each measured tick, and the
// repaint that follows it, is collected on its own and dumped under its name:
//   valgrind --tool=callgrind --collect-atstart=no build/bench/spindl-refresh-tick
//   callgrind_annotate callgrind.out.<pid>.<n>   (one file per dump)
// It prints what each tick showed and what caption fitting did meanwhile.
#include "ClosingBoxes.h"

#include "bindings/qt/CaptionFit.h"
#include "bindings/qt/QtWindow.h"
#include "platform/Clock.h"
#include "platform/RandomSource.h"
#include "platform/virtual_drive/VirtualDrive.h"
#include "ui/Form1.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    spindl::SimulatedClock clock;
    spindl::VirtualDrive drive(clock);
    spindl::ClockSeededRandom random([] { return std::uint64_t{1}; });
    spindl::qt::QtToolkit qt;
    spindl::bench::ClosingBoxes toolkit(qt);
    spindl::Form1 form({drive, toolkit, random, clock});
    spindl::qt::QtWindow window(form);
    qt.setMainWindow(&window);
    form.load();
    window.show();
    QApplication::processEvents();

    // One tick, then its repaint, each collected on its own.
    const auto tick = [&](const std::string& name) {
        const spindl::qt::FittingCounts before = spindl::qt::fittingCounts();
        clock.advanceBy(spindl::Milliseconds(1000));
        CALLGRIND_TOGGLE_COLLECT;
        form.deliverTick(form.Timer1);
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(name.c_str());
        CALLGRIND_TOGGLE_COLLECT;
        QApplication::processEvents();
        CALLGRIND_TOGGLE_COLLECT;
        const std::string repaint = name + ", repaint";
        CALLGRIND_DUMP_STATS_AT(repaint.c_str());
        const spindl::qt::FittingCounts after = spindl::qt::fittingCounts();
        std::printf("%-14s %s | %s | texts measured %llu, faces made %llu\n", name.c_str(),
                    form.lblet5.caption().c_str(), form.Label6.caption().c_str(),
                    static_cast<unsigned long long>(after.measurements - before.measurements),
                    static_cast<unsigned long long>(after.faces - before.faces));
    };

    tick("stopped");
    window.run(form.Command1.onClick);
    QApplication::processEvents();
    for (int n = 1; n <= 3; ++n) tick("after play " + std::to_string(n));
    for (int n = 4; n <= 20; ++n) {
        clock.advanceBy(spindl::Milliseconds(1000));
        form.deliverTick(form.Timer1);
        QApplication::processEvents();
    }
    for (int n = 1; n <= 3; ++n) tick("steady " + std::to_string(n));
    return 0;
}
