// An empty window: the least a Qt Widgets program shows.
#include "bench/CloseBoxes.h"
#include "bench/FirstShow.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // No box comes; the filter is there so every program pays for it.
    spindl::bench::closeMessageBoxesWhenShown();
    QWidget window;
    window.resize(377, 240);
    spindl::bench::reportAtFirstShow(window);
    window.show();
    return app.exec();
}
