#pragma once

#include "ui/Controls.h"

#include <QWidget>

namespace spindl::qt {

// A shape: a one-pixel outline, transparent inside and to the mouse. The
// widget is its outline alone, so what changes inside it (the labels it
// frames) never has it painted again.
class ShapeWidget final : public QWidget {
public:
    ShapeWidget(QWidget* parent, Shape& model);

    void sync();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    Shape& model_;
};

} // namespace spindl::qt
