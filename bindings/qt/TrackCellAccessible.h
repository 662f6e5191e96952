#pragma once

#include <QAccessibleWidget>

namespace spindl::qt {

class PictureBoxWidget;

// A track cell as assistive technology sees it: a button named "Track N"
// with a Press action that clicks the cell, checkable, checked while the
// cell carries the red mark.
class TrackCellAccessible final : public QAccessibleWidget {
public:
    explicit TrackCellAccessible(PictureBoxWidget* cell);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // Makes Qt give every track cell this interface; once per process.
    static void install();

private:
    PictureBoxWidget* cell() const;
};

} // namespace spindl::qt
