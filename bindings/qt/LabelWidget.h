#pragma once

#include "bindings/qt/CaptionFit.h"
#include "ui/Controls.h"

#include <QLabel>

#include <optional>
#include <string>

namespace spindl::qt {

class QtWindow;

// A label: its caption in its font and colours, narrowed when a label that
// keeps its size needs it; a left click on it runs its onClick. Its name for
// assistive technology is its caption with runs of blanks closed up, after
// the caption of the label that names its value where there is one
// ("Length: 03:12").
class LabelWidget final : public QLabel {
public:
    LabelWidget(QtWindow& window, Label& model, CaptionFaces& faces, QWidget* parent);

    void sync();

    // The label whose caption names this one's value.
    void nameAfter(const Label& caption) { namedAfter_ = &caption; }

    // A read-out whose figures change while the disc plays or a search is
    // held: while it shows, a new caption waits for the window's next paint
    // turn (QtWindow::takePaintTurn), so that the window repaints once a
    // second for all its read-outs. The first caption given once it is
    // shown, and the name for assistive technology, do not wait.
    void paceCaption() { paced_ = true; }
    // The paint turn: shows the caption that waited for it.
    void takePaintTurn();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The second press of a double click is not a click of its own.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A narrowed caption goes through the fit's scale, drawn as the label
    // draws its text (no frame, no margin, no indent).
    void paintEvent(QPaintEvent* event) override;

private:
    // A self-sizing label takes the size of its caption; the others keep
    // theirs and narrow the font when the caption needs it.
    void showCaption();

    QtWindow& window_;
    Label& model_;
    CaptionFaces& faces_;
    bool shown_ = false;
    std::string caption_; // the model's caption as shown
    std::optional<CaptionFitter> fitter_;
    qreal scale_ = 1; // the caption's fit
    bool pressed_ = false;
    bool paced_ = false;
    bool justShown_ = false; // shown since the last turn, and no caption given since
    const Label* namedAfter_ = nullptr;
};

} // namespace spindl::qt
