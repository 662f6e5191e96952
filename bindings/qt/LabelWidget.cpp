/*
 * Shows a Label model as a QLabel and keeps the two in step. sync() takes caption, text colour,
 * accessible name and visibility from the model; a paced caption may be left for takePaintTurn().
 * Either way showCaption() puts the text up and sizes the label or sets the scale that
 * paintEvent() draws with. A left press and release on the label run the model's onClick through
 * the window.
 */
#include "bindings/qt/LabelWidget.h"

#include "bindings/qt/Captions.h"
#include "bindings/qt/PictureBoxWidget.h"
#include "bindings/qt/QtWindow.h"
#include "bindings/qt/WidgetLook.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <utility>

namespace spindl::qt {

LabelWidget::LabelWidget(QtWindow& window, Label& model, CaptionFaces& faces, QWidget* parent)
    : QLabel(parent),
      window_(window),
      model_(model),
      faces_(faces)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    setMargin(0);
    // Without this a QLabel leaves its background unpainted and the Window colour set below would
    // not show.
    setAutoFillBackground(true);
    setFont(qtFont(model_.font()));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, qtColor(model_.backColor()));
    setPalette(colours);
}

void LabelWidget::sync()
{
    if (!shown_ || model_.caption() != caption_) {
        // The order of the tests matters: exchange() uses up justShown_ only for a paced label
        // that has had a caption and is not hidden. That one caption goes out at once, and the
        // next waits.
        if (paced_ && shown_ && !isHidden() && !std::exchange(justShown_, false) && window_.pacesReadOuts())
            window_.waitForPaintTurn();
        else
            showCaption();
    }
    const QColor fore = qtColor(model_.foreColor());
    if (palette().color(QPalette::WindowText) != fore) {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, fore);
        setPalette(colours);
        // A track cell's red mark is its checked state.
        if (auto* cell = dynamic_cast<PictureBoxWidget*>(parentWidget())) cell->markChanged();
    }
    QString name = fromLatin1(model_.caption()).simplified();
    if (namedAfter_ != nullptr) name = (fromLatin1(namedAfter_->caption()) + QLatin1Char(' ') + name).simplified();
    // Setting a name notifies assistive technology, so an unchanged one is not set again.
    if (name != accessibleName()) setAccessibleName(name);
    // Must come before setVisible(), after which isHidden() no longer tells that the label was
    // hidden.
    if (isHidden() && model_.visible()) justShown_ = true;
    setVisible(model_.visible());
}

void LabelWidget::takePaintTurn()
{
    justShown_ = false;
    // Reads the model afresh, so of several captions given between two turns only the last is
    // drawn.
    if (model_.caption() != caption_) showCaption();
}

void LabelWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    event->accept();
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // Qt sends the release to the widget that took the press even when the pointer has left it, so
    // a release outside the label is no click.
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) window_.runInput(model_.onClick);
}

void LabelWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends press, release, double click, release. With pressed_ cleared here, the last release
    // finds no press and runs nothing.
    pressed_ = false;
    event->accept();
}

void LabelWidget::showCaption()
{
    shown_ = true;
    // Kept as the model has it, not as converted text, because sync() and takePaintTurn() compare
    // it with the model's caption.
    caption_ = model_.caption();
    setText(fromLatin1(caption_));
    if (model_.autoSize()) {
        const QFontMetrics metrics(font());
        setFixedSize(metrics.horizontalAdvance(text()), metrics.height());
        return;
    }
    // Built once, from the font and width the label has at its first caption, so both must be set
    // by then.
    if (!fitter_) fitter_.emplace(faces_, font(), width(), Narrowing::Condense);
    keepScale(*this, scale_, fitter_->scaleFor(text()));
}

void LabelWidget::paintEvent(QPaintEvent* event)
{
    if (scale_ == 1) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QTransform transform = captionTransform(Narrowing::Condense, scale_);
    painter.setTransform(transform);
    style()->drawItemText(&painter, unscaled(rect(), transform), int(alignment()), palette(), isEnabled(), text(),
                          foregroundRole());
}

} // namespace spindl::qt
