#include "bench/CloseBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>

namespace spindl::bench {

namespace {

class BoxCloser final : public QObject {
public:
    explicit BoxCloser(QObject* application) : QObject(application) { application->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // Queued: the box is closed from its own event loop, once its
            // showing is done.
            if (auto* box = qobject_cast<QDialog*>(watched))
                QMetaObject::invokeMethod(box, &QDialog::accept, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void closeMessageBoxesWhenShown()
{
    new BoxCloser(QCoreApplication::instance());
}

} // namespace spindl::bench
