#include "bindings/qt/QtToolkit.h"

#include "bindings/qt/Captions.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace spindl::qt {

void QtToolkit::messageBox(std::string_view title, std::string_view text)
{
    QWidget* parent = mainWindow_ && mainWindow_->isVisible() ? mainWindow_.data() : nullptr;
    QMessageBox box(parent);
    box.setWindowTitle(fromLatin1(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(fromLatin1(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void QtToolkit::doEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtToolkit::doEventsFor(Milliseconds duration)
{
    if (duration.count() <= 0) {
        doEvents();
        return;
    }
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    end.start(static_cast<int>(std::min<Milliseconds::rep>(duration.count(), std::numeric_limits<int>::max())));
    loop.exec();
}

} // namespace spindl::qt
