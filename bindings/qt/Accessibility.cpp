/*
 * Gives the window and its checkable controls their screen reader interfaces, through a factory
 * that Qt asks for each object, and sends the events that tell of changes. The window's child
 * count, child and index come from one filtered list built afresh on each call, so they agree
 * while no control is shown or hidden in between.
 */
#include "bindings/qt/Accessibility.h"

#include "bindings/qt/QtWindow.h"

namespace spindl::qt {

void announceChecked(QWidget& widget, bool& announced, bool checked)
{
    if (checked == announced) return;
    announced = checked;
    QAccessible::State changed;
    // The bits of this event name the states that changed, not their new values, so `checked` is
    // set for unchecking too.
    changed.checked = true;
    QAccessibleStateChangeEvent change(&widget, changed);
    QAccessible::updateAccessibility(&change);
}

void announceShown(QWidget& child, bool shown)
{
    QAccessibleEvent change(&child, shown ? QAccessible::ObjectCreated : QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&change);
}

CheckableButtonAccessible::CheckableButtonAccessible(QWidget* widget, CheckableControl& control)
    : QAccessibleWidget(widget, QAccessible::Button),
      control_(control)
{
}

QAccessible::State CheckableButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = control_.checkable();
    // A control that is not checkable never reports itself checked, whatever checked() says.
    state.checked = state.checkable && control_.checked();
    return state;
}

QStringList CheckableButtonAccessible::actionNames() const
{
    return {pressAction()};
}

void CheckableButtonAccessible::doAction(const QString& actionName)
{
    // press() does not pass through Qt's input handling, so the enabled state has to be tested
    // here.
    if (actionName == pressAction() && widget()->isEnabled()) control_.press();
}

WindowAccessible::WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

QList<QWidget*> WindowAccessible::shownChildren() const
{
    QList<QWidget*> shown;
    for (QObject* object : widget()->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // isHidden() rather than !isVisible(): children of a window not yet shown are invisible
        // without being hidden themselves. isWindow() leaves out dialogs and menus that the window
        // owns.
        if (child != nullptr && !child->isWindow() && !child->isHidden()) shown.append(child);
    }
    return shown;
}

int WindowAccessible::childCount() const
{
    return static_cast<int>(shownChildren().size());
}

QAccessibleInterface* WindowAccessible::child(int index) const
{
    const QList<QWidget*> shown = shownChildren();
    return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
}

int WindowAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (child == nullptr) return -1;
    return static_cast<int>(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
}

namespace {

QAccessibleInterface* windowInterface(const QString&, QObject* object)
{
    if (auto* window = qobject_cast<QtWindow*>(object)) return new WindowAccessible(window);
    // CheckableControl is no QObject, so only dynamic_cast can find it. A null result leaves the
    // object to Qt's other factories.
    auto* control = dynamic_cast<CheckableControl*>(object);
    auto* widget = qobject_cast<QWidget*>(object);
    return control != nullptr && widget != nullptr ? new CheckableButtonAccessible(widget, *control) : nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    (void)installed;
}

} // namespace spindl::qt
