/*
 * Gives assistive technology a checkable button for a track cell, reading the mark from the widget
 * at each query and sending a press to the cell's own click.
 */
#include "bindings/qt/TrackCellAccessible.h"

#include "bindings/qt/PictureBoxWidget.h"

namespace spindl::qt {

namespace {

// Qt asks this for objects of any class; null for the others lets it go on to its other
// interfaces.
QAccessibleInterface* trackCellInterface(const QString&, QObject* object)
{
    auto* cell = dynamic_cast<PictureBoxWidget*>(object);
    return cell != nullptr ? new TrackCellAccessible(cell) : nullptr;
}

} // namespace

TrackCellAccessible::TrackCellAccessible(PictureBoxWidget* cell) : QAccessibleWidget(cell, QAccessible::Button) {}

PictureBoxWidget* TrackCellAccessible::cell() const
{
    return static_cast<PictureBoxWidget*>(widget());
}

QAccessible::State TrackCellAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = cell()->marked();
    return state;
}

QStringList TrackCellAccessible::actionNames() const
{
    return {pressAction()};
}

void TrackCellAccessible::doAction(const QString& actionName)
{
    // Actions arrive here without passing through Qt's input handling, so the enabled check must
    // be made here.
    if (actionName == pressAction() && widget()->isEnabled()) cell()->clickCell();
}

void TrackCellAccessible::install()
{
    // The static's initialiser runs on the first call only, however many windows call this.
    static const bool installed = [] {
        QAccessible::installFactory(trackCellInterface);
        return true;
    }();
    (void)installed;
}

} // namespace spindl::qt
