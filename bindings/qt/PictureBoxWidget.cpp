/*
 * Draws a track cell's box and lets the keyboard or assistive technology click the label it holds.
 * holdCell must come first: until then a title is dropped, a click does nothing and the mark reads
 * false. Both kinds of click go through clickCell, which runs the label's handler under the
 * window's busy count.
 */
#include "bindings/qt/PictureBoxWidget.h"

#include "bindings/qt/Captions.h"
#include "bindings/qt/QtWindow.h"
#include "bindings/qt/WidgetLook.h"

#include <QKeyEvent>
#include <QPainter>

namespace spindl::qt {

PictureBoxWidget::PictureBoxWidget(QtWindow& window, PictureBox& model)
    : QFrame(&window),
      window_(window),
      model_(model)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(cellBorder);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::TabFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, cellFace);
    colours.setColor(QPalette::WindowText, cellFrame);
    setPalette(colours);
}

void PictureBoxWidget::sync()
{
    setVisible(model_.visible());
}

void PictureBoxWidget::holdCell(Label& label)
{
    cell_ = &label;
    setTrackTitle({});
}

void PictureBoxWidget::setTrackTitle(const QString& title)
{
    if (cell_ == nullptr) return;
    // The number is the label's caption, so a later caption change needs another call to reach the
    // name and tooltip.
    const QString number = fromLatin1(cell_->caption()).trimmed();
    const QString named = title.isEmpty() ? QString() : number + QStringLiteral(". ") + title;
    setAccessibleName(named.isEmpty() ? QStringLiteral("Track ") + number : named);
    setToolTip(named);
}

void PictureBoxWidget::keyPressEvent(QKeyEvent* event)
{
    if (!isEnterKey(event) && event->key() != Qt::Key_Space) {
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!window_.keyRepeats().repeats(*event)) clickCell();
}

void PictureBoxWidget::clickCell()
{
    if (cell_ != nullptr && cell_->showing()) window_.run(cell_->onClick);
}

bool PictureBoxWidget::marked() const
{
    return cell_ != nullptr && cell_->foreColor() == colors::red;
}

void PictureBoxWidget::markChanged()
{
    announceChecked(*this, announcedMark_, marked());
}

void PictureBoxWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setPen(QPen(focusFrame, 0));
    // A one-pixel outline ends one pixel past the rectangle's size: 40 wide, it would reach column
    // 40, outside the box.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace spindl::qt
