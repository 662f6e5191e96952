#pragma once

#include "bindings/qt/Accessibility.h"
#include "bindings/qt/CaptionFit.h"
#include "ui/Controls.h"

#include <QPushButton>

#include <optional>
#include <string>

namespace spindl::qt {

class QtWindow;

// A command button: its caption (narrowed to fit when it must), enabled
// state and visibility from its model; a click runs onClick, a press of any
// mouse button onMouseDown and its release onMouseUp. A mode's button is
// checked for assistive technology while the mode's indicator shows. A
// button held rather than clicked (a search: press and release handlers, no
// click handler) is held from the keyboard too: Space, Return or Enter going
// down runs onMouseDown, coming up onMouseUp; a repeat of a key held down
// (KeyRepeats) is ignored. With the focus a button shows a plain mark in the
// window's yellow.
class ButtonWidget final : public QPushButton, public CheckableControl {
public:
    ButtonWidget(QtWindow& window, CommandButton& model, CaptionFaces& faces);

    void sync();

    // The button starts a mode whose indicator is `indicator`.
    void showModeBy(const Label& indicator) { indicator_ = &indicator; }
    // Tells assistive technology when the mode has started or ended.
    void modeChanged() { announceChecked(*this, announcedMode_, checked()); }

    bool checkable() const override { return indicator_ != nullptr; }
    bool checked() const override { return indicator_ != nullptr && indicator_->visible(); }
    void press() override { click(); }

protected:
    // Space goes through QPushButton, which clicks on its release.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // A held key whose release will not come here any more lets go.
    void focusOutEvent(QFocusEvent* event) override;
    // The left button goes through QPushButton first, so the button shows
    // pressed and a release on it makes a click; other buttons are accepted
    // so the release still comes back here. The press callback may run for
    // long and let events through: the release is then delivered nested in
    // it.
    void mousePressEvent(QMouseEvent* event) override;
    // MouseUp comes before the click that the release completes.
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The button, then the focus mark when it has the focus.
    void paintEvent(QPaintEvent* event) override;

private:
    // Room the button's frame takes on each side.
    static constexpr int bevel = 3;

    void showCaption();
    // A narrowed caption: the button as the style draws it without its
    // text, then the text through the fit's scale.
    void paintButton(QPaintEvent* event);
    // Held, not clicked: a search button.
    bool heldFromTheKeyboard() const;
    static bool isHoldKey(const QKeyEvent* event);

    QtWindow& window_;
    CommandButton& model_;
    CaptionFaces& faces_;
    std::string caption_; // the model's caption as shown
    std::optional<CaptionFitter> fitter_;
    qreal scale_ = 1;      // the caption's fit
    bool keyHeld_ = false; // a hold key went down on the button and is not up yet
    const Label* indicator_ = nullptr;
    bool announcedMode_ = false;
};

} // namespace spindl::qt
