#pragma once

#include "ui/Controls.h"

#include <QFrame>

namespace spindl::qt {

class QtWindow;

// A track cell's box. It takes the focus in the tab order; then Space,
// Return and Enter click its cell, and its frame shows the focus.
class PictureBoxWidget final : public QFrame {
public:
    PictureBoxWidget(QtWindow& window, PictureBox& model);

    void sync();

    // The cell's label, the one the keys click.
    void holdCell(Label& label);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Focus changes repaint the widget (QWidget does that).
    void paintEvent(QPaintEvent* event) override;

private:
    QtWindow& window_;
    PictureBox& model_;
    Label* cell_ = nullptr;
};

} // namespace spindl::qt
