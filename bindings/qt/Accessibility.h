#pragma once

#include <QAccessibleWidget>

namespace spindl::qt {

// A control that a screen reader sees as a button that may have a checked
// state: a track cell (checked while it carries the red mark), a command
// button (checkable when it starts a mode, checked while the mode runs).
class CheckableControl {
public:
    virtual ~CheckableControl() = default;
    // False for a control that has no checked state to show.
    virtual bool checkable() const { return true; }
    virtual bool checked() const = 0;
    // The Press action: the click of the control.
    virtual void press() = 0;
};

// Tells assistive technology that `widget`'s checked state is now `checked`
// when that differs from what it was told last (`announced`).
void announceChecked(QWidget& widget, bool& announced, bool checked);

// Tells assistive technology that `child` of the window has come into its
// tree (shown) or left it (hidden).
void announceShown(QWidget& child, bool shown);

// A checkable control as assistive technology sees it: a button with a
// Press action, checkable and checked as the control says.
class CheckableButtonAccessible final : public QAccessibleWidget {
public:
    CheckableButtonAccessible(QWidget* widget, CheckableControl& control);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    CheckableControl& control_;
};

// The window as assistive technology sees it: its children are the controls
// that show. A hidden control (a track cell past the disc's last track, a
// label the window does not show now) is not in the tree.
class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QWidget*> shownChildren() const;
};

// Makes Qt give the window, its track cells and its mode buttons these
// interfaces; once per process.
void installAccessibility();

} // namespace spindl::qt
