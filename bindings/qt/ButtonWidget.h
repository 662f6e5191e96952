#pragma once

#include "bindings/qt/CaptionFit.h"
#include "ui/Controls.h"

#include <QPushButton>

#include <optional>
#include <string>

namespace spindl::qt {

class QtWindow;

// A command button: its caption (narrowed to fit when it must), enabled
// state and visibility from its model; a click runs onClick, a press of any
// mouse button onMouseDown and its release onMouseUp.
class ButtonWidget final : public QPushButton {
public:
    ButtonWidget(QtWindow& window, CommandButton& model, CaptionFaces& faces);

    void sync();

protected:
    // Space goes through QPushButton, which clicks on its release.
    void keyPressEvent(QKeyEvent* event) override;
    // The left button goes through QPushButton first, so the button shows
    // pressed and a release on it makes a click; other buttons are accepted
    // so the release still comes back here. The press callback may run for
    // long and let events through: the release is then delivered nested in
    // it.
    void mousePressEvent(QMouseEvent* event) override;
    // MouseUp comes before the click that the release completes.
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A narrowed caption: the button as the style draws it without its
    // text, then the text through the fit's scale.
    void paintEvent(QPaintEvent* event) override;

private:
    // Room the button's frame takes on each side.
    static constexpr int bevel = 3;

    void showCaption();

    QtWindow& window_;
    CommandButton& model_;
    CaptionFaces& faces_;
    std::string caption_;  // the model's caption as shown
    std::optional<CaptionFitter> fitter_;
    qreal scale_ = 1;  // the caption's fit
};

} // namespace spindl::qt
