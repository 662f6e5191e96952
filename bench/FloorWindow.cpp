// The floor of any Qt program that does what the player must do at start:
// one plain message box, closed as soon as it shows, then a window with one
// text label.
#include "bench/CloseBoxes.h"
#include "bench/FirstShow.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    spindl::bench::closeMessageBoxesWhenShown();
    {
        QMessageBox box;
        box.setWindowTitle(QStringLiteral("Title"));
        box.setText(QStringLiteral("A plain message."));
        box.setIcon(QMessageBox::NoIcon);
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
    }
    QWidget window;
    window.resize(377, 240);
    QLabel label(QStringLiteral("Disk Status: Stopped"), &window);
    label.move(16, 65);
    spindl::bench::reportAtFirstShow(window);
    window.show();
    return app.exec();
}
