/*
 * Shows one CommandButton as a push button and turns mouse and keyboard input into the model's
 * handlers, run through the window. sync() carries the model's caption, enabled and visible state
 * to the widget. A button with press and release handlers but no click handler can be held from
 * the keyboard, where keyHeld_ pairs each press with one release. Captions at a scale other than 1
 * are painted apart from the button's frame.
 */
#include "bindings/qt/ButtonWidget.h"

#include "bindings/qt/Captions.h"
#include "bindings/qt/QtWindow.h"
#include "bindings/qt/WidgetLook.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace spindl::qt {

ButtonWidget::ButtonWidget(QtWindow& window, CommandButton& model, CaptionFaces& faces)
    : QPushButton(&window),
      window_(window),
      model_(model),
      faces_(faces)
{
    // The keyboard's activation of a focused button is a click too.
    connect(this, &QPushButton::clicked, this, [this] { window_.runInput(model_.onClick); });
}

void ButtonWidget::sync()
{
    // The fitter is missing until the first caption is shown, so the first sync builds it even if
    // the caption equals the initial caption_.
    if (!fitter_ || model_.caption() != caption_) showCaption();
    setEnabled(model_.enabled());
    setVisible(model_.visible());
    emit window_.buttonSynced(model_);
}

bool ButtonWidget::heldFromTheKeyboard() const
{
    return !model_.onClick && model_.onMouseDown && model_.onMouseUp;
}

bool ButtonWidget::isHoldKey(const QKeyEvent* event)
{
    return isEnterKey(event) || event->key() == Qt::Key_Space;
}

void ButtonWidget::keyPressEvent(QKeyEvent* event)
{
    if (heldFromTheKeyboard() && isHoldKey(event)) {
        event->accept();
        // Besides repeats, this stops a second hold key: Space pressed while Enter holds the
        // button starts no second press.
        if (window_.keyRepeats().repeats(*event) || keyHeld_) return;
        // Set before the handler runs, so that a release nested in it finds the hold and ends it.
        keyHeld_ = true;
        setDown(true);
        // The press handler may wait with events let through: the key's
        // release is then delivered nested in it.
        window_.runInput(model_.onMouseDown);
        return;
    }
    if (!isEnterKey(event)) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    // A repeat is accepted but does nothing, so a held Enter clicks once.
    if (!window_.keyRepeats().repeats(*event)) click();
}

void ButtonWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (heldFromTheKeyboard() && isHoldKey(event)) {
        event->accept();
        // Auto-repeat also sends releases while the key is still down; acting on one would end the
        // hold early.
        if (event->isAutoRepeat() || !keyHeld_) return;
        keyHeld_ = false;
        setDown(false);
        window_.runInput(model_.onMouseUp);
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void ButtonWidget::focusOutEvent(QFocusEvent* event)
{
    // The key's release would go to whichever widget has the focus next, so the hold ends here.
    // Without this onMouseUp would not follow its onMouseDown.
    if (keyHeld_) {
        keyHeld_ = false;
        setDown(false);
        window_.runInput(model_.onMouseUp);
    }
    QPushButton::focusOutEvent(event);
}

void ButtonWidget::mousePressEvent(QMouseEvent* event)
{
    // The model hears of every mouse button, but only the left one reaches QPushButton, so the
    // others cannot click.
    if (event->button() == Qt::LeftButton)
        QPushButton::mousePressEvent(event);
    else
        event->accept();
    window_.runInput(model_.onMouseDown);
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Runs ahead of QPushButton's release handling, which emits clicked, so onMouseUp comes before
    // onClick.
    window_.runInput(model_.onMouseUp);
    if (event->button() == Qt::LeftButton)
        QPushButton::mouseReleaseEvent(event);
    else
        event->accept();
}

void ButtonWidget::paintEvent(QPaintEvent* event)
{
    paintButton(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QPen mark(buttonFocusMark, buttonFocusWidth);
    mark.setJoinStyle(Qt::MiterJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    // Just inside the bevel, the whole pen on the button.
    const int inset = bevel + buttonFocusWidth / 2;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

void ButtonWidget::paintButton(QPaintEvent* event)
{
    if (scale_ == 1) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString text = option.text;
    // With the text taken out, the style draws the frame at its normal size; the caption follows
    // alone under the transform.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QTransform transform = captionTransform(fitter_->narrowing(), scale_);
    option.text = text;
    // The painter's transform will act on this rectangle as well as on the text, so the contents
    // area is converted for it first.
    option.rect = unscaled(style()->subElementRect(QStyle::SE_PushButtonContents, &option, this), transform);
    painter.setTransform(transform);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}

void ButtonWidget::showCaption()
{
    caption_ = model_.caption();
    const ShownCaption shown = shownCaption(caption_, model_.font());
    if (!fitter_) {
        // Built once, from the font and width at the first caption; later captions only ask it for
        // their scale.
        fitter_.emplace(faces_, shown.font, width() - 2 * bevel,
                        isSymbolFont(model_.font()) ? Narrowing::Shrink : Narrowing::Condense);
        setFont(fitter_->font());
    }
    keepScale(*this, scale_, fitter_->scaleFor(shown.text));
    setText(shown.text);
    setAccessibleName(shown.name);
    setToolTip(shown.tooltip);
}

} // namespace spindl::qt
