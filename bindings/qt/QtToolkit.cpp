#include "bindings/qt/QtToolkit.h"

#include "bindings/qt/Captions.h"
#include "bindings/qt/MessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace spindl::qt {

void QtToolkit::messageBox(std::string_view title, std::string_view text)
{
    QWidget* parent = mainWindow_ && mainWindow_->isVisible() ? mainWindow_.data() : nullptr;
    MessageBox box(parent, fromLatin1(title), fromLatin1(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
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
