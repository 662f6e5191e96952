#pragma once

#include "bindings/qt/Accessibility.h"
#include "ui/Controls.h"

#include <QFrame>

namespace spindl::qt {

class QtWindow;

// A track cell's box. It takes the focus in the tab order; then Space,
// Return and Enter click its cell, and its frame shows the focus. For
// accessibility it is a button (CheckableButtonAccessible) whose Press clicks
// the cell and whose checked state is the cell's red mark.
class PictureBoxWidget final : public QFrame, public CheckableControl {
public:
    PictureBoxWidget(QtWindow& window, PictureBox& model);

    void sync();

    // The cell's label, the one the keys click.
    void holdCell(Label& label);
    // The title of the cell's track: its tooltip and accessible name are
    // "3. Title" (without one: no tooltip, and the name "Track 3").
    void setTrackTitle(const QString& title);

    // Clicks the cell as a mouse click would: only a cell that shows.
    void clickCell();
    // The cell is the marked one (its text red).
    bool marked() const;
    // Tells assistive technology that the mark may have changed.
    void markChanged();

    bool checked() const override { return marked(); }
    void press() override { clickCell(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Focus changes repaint the widget (QWidget does that).
    void paintEvent(QPaintEvent* event) override;

private:
    QtWindow& window_;
    PictureBox& model_;
    Label* cell_ = nullptr;
    bool announcedMark_ = false;
};

} // namespace spindl::qt
