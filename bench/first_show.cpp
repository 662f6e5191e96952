// Start-up to the first shown window, and the floor to hold it against: a Qt
// program that shows one plain box, then a window with one label. At the
// first show it prints the threads and shared libraries the process has and,
// for the player, what caption fitting has done; then it ends at once.
//
//   build/bench/spindl-first-show [floor]
//   valgrind --tool=callgrind build/bench/spindl-first-show [floor]   (instructions)
// Offscreen unless QT_QPA_PLATFORM says otherwise.
#include "ClosingBoxes.h"

#include "bindings/qt/CaptionFit.h"
#include "bindings/qt/QtWindow.h"
#include "platform/Clock.h"
#include "platform/RandomSource.h"
#include "platform/virtual_drive/VirtualDrive.h"
#include "ui/Form1.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Waits for `window`'s first show and paint, prints the process's figures
// and ends it.
[[noreturn]] void endAtFirstShow(QWidget& window)
{
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();

    const auto threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    QFile maps(QStringLiteral("/proc/self/maps"));
    QSet<QByteArray> libraries;
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype path = line.indexOf('/');
            if (path >= 0 && line.indexOf(".so", path) >= 0) libraries.insert(line.mid(path));
        }
    }
    std::printf("threads %lld, shared libraries %lld\n", static_cast<long long>(threads),
                static_cast<long long>(libraries.size()));
    const spindl::qt::FittingCounts fitting = spindl::qt::fittingCounts();
    if (fitting.measurements > 0)
        std::printf("caption texts measured %llu, faces made %llu\n",
                    static_cast<unsigned long long>(fitting.measurements),
                    static_cast<unsigned long long>(fitting.faces));
    std::fflush(nullptr);
    std::_Exit(0);
}

void showFloor()
{
    QDialog box;
    box.setWindowTitle(QStringLiteral("Box"));
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(QStringLiteral("A line of text."), &box));
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    QTimer::singleShot(0, &box, &QDialog::accept);
    box.exec();

    QWidget window;
    window.resize(377, 240);
    new QLabel(QStringLiteral("Disk Status: Stopped"), &window);
    endAtFirstShow(window);
}

// As the player's main(), the boxes closed at once.
void showPlayer()
{
    spindl::SteadyClock clock;
    spindl::VirtualDrive drive(clock);
    spindl::ClockSeededRandom random;
    spindl::qt::QtToolkit qt;
    spindl::bench::ClosingBoxes toolkit(qt);
    spindl::Form1 form({drive, toolkit, random, clock});
    spindl::qt::QtWindow window(form);
    qt.setMainWindow(&window);
    form.load();
    endAtFirstShow(window);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "floor") == 0)
        showFloor();
    else
        showPlayer();
}
