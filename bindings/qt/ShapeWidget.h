#pragma once

#include "ui/Controls.h"

#include <QWidget>

namespace spindl::qt {

// A shape: a one-pixel outline, transparent inside and to the mouse.
class ShapeWidget final : public QWidget {
public:
    ShapeWidget(QWidget* parent, Shape& model);

    void sync();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Shape& model_;
};

} // namespace spindl::qt
