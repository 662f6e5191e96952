/*
 * Watches key events across the application and remembers which keys are down, so that a press of
 * a key already down can be told as a repeat. The filter notes its finding for the newest press
 * and repeats() answers from that note; the filter returns false on every path, so it stops no
 * event.
 */
#include "bindings/qt/KeyRepeats.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace spindl::qt {

KeyRepeats::KeyRepeats(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

KeyRepeats::~KeyRepeats()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool KeyRepeats::repeats(const QKeyEvent& press) const
{
    // A later event may reuse the same address, so key and timestamp must match too; delivered_ is
    // compared, never followed.
    return press.isAutoRepeat() || (&press == delivered_ && press.key() == deliveredKey_ &&
                                    press.timestamp() == deliveredAt_ && deliveredRepeats_);
}

bool KeyRepeats::eventFilter(QObject* receiver, QEvent* event)
{
    // A release that went to another program is never seen: once the
    // program is left, every key counts as up.
    if (event->type() == QEvent::ApplicationDeactivate) down_.clear();
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    // Qt passes a key on from the QWindow to a widget; counting that second sight would make a
    // single press look like a repeat.
    if (!keyEvent || !event->spontaneous() || qobject_cast<QWindow*>(receiver) == nullptr) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (event->type() == QEvent::KeyRelease) {
        if (!key.isAutoRepeat()) down_.erase(key.key());
        return false;
    }
    delivered_ = &key;
    deliveredKey_ = key.key();
    deliveredAt_ = key.timestamp();
    // insert() gives false in second for a key already in the set: press, press, release, press
    // notes false, true, false.
    deliveredRepeats_ = !down_.insert(key.key()).second;
    return false;
}

} // namespace spindl::qt
