#include "bindings/qt/QtWindow.h"

#include "bindings/qt/Captions.h"
#include "bindings/qt/DiscIcon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QTransform>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace spindl::qt {

namespace {

constexpr double twipsPerPixel = 15.0;

int pixels(int twips)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

// Edges are rounded, not sizes, so controls that meet in twips meet on screen.
QRect pixelRect(const Twips& place, QPoint offset = {})
{
    const int left = pixels(place.left);
    const int top = pixels(place.top);
    return QRect(left + offset.x(), top + offset.y(), pixels(place.left + place.width) - left,
                 pixels(place.top + place.height) - top);
}

QColor qtColor(Rgb color)
{
    return QColor(color.red, color.green, color.blue);
}

// The track cell's box: a one-pixel grey frame around its label.
constexpr int cellBorder = 1;
const QColor cellFrame(128, 128, 128);
const QColor cellFace(192, 192, 192);
// The frame of the cell that has the focus.
const QColor focusFrame(255, 255, 255);

// The painter's scale that draws a caption fitted at `scale`.
QTransform captionTransform(Narrowing narrowing, qreal scale)
{
    return QTransform::fromScale(scale, narrowing == Narrowing::Shrink ? scale : 1.0);
}

// `rect` in the coordinates of a painter scaled by `transform`.
QRect unscaled(const QRect& rect, const QTransform& transform)
{
    return transform.inverted().mapRect(QRectF(rect)).toAlignedRect();
}

// Keeps the scale a widget's caption is drawn at in `kept`, and in the
// widget's property when it changes.
void keepScale(QWidget& widget, qreal& kept, qreal scale)
{
    if (scale != kept) widget.setProperty(captionScaleProperty, scale);
    kept = scale;
}

// Return and Enter (the keypad's too) click a focused control, as Space does
// on a button.
bool isEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

class ButtonWidget final : public QPushButton {
public:
    ButtonWidget(QtWindow& window, CommandButton& model, CaptionFaces& faces)
        : QPushButton(&window), window_(window), model_(model), faces_(faces)
    {
        // The keyboard's activation of a focused button is a click too.
        connect(this, &QPushButton::clicked, this, [this] { window_.runInput(model_.onClick); });
    }

    void sync()
    {
        if (!fitter_ || model_.caption() != caption_) showCaption();
        setEnabled(model_.enabled());
        setVisible(model_.visible());
        emit window_.buttonSynced(model_);
    }

protected:
    // Space goes through QPushButton, which clicks on its release.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!isEnterKey(event)) {
            QPushButton::keyPressEvent(event);
            return;
        }
        event->accept();
        if (!event->isAutoRepeat()) click();
    }

    // The left button goes through QPushButton first, so the button shows
    // pressed and a release on it makes a click; other buttons are accepted
    // so the release still comes back here. The press callback may run for
    // long and let events through: the release is then delivered nested in
    // it.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            QPushButton::mousePressEvent(event);
        else
            event->accept();
        window_.runInput(model_.onMouseDown);
    }

    // MouseUp comes before the click that the release completes.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        window_.runInput(model_.onMouseUp);
        if (event->button() == Qt::LeftButton)
            QPushButton::mouseReleaseEvent(event);
        else
            event->accept();
    }

    // A narrowed caption: the button as the style draws it without its
    // text, then the text through the fit's scale.
    void paintEvent(QPaintEvent* event) override
    {
        if (scale_ == 1) {
            QPushButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString text = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        const QTransform transform = captionTransform(fitter_->narrowing(), scale_);
        option.text = text;
        option.rect = unscaled(style()->subElementRect(QStyle::SE_PushButtonContents, &option, this), transform);
        painter.setTransform(transform);
        painter.drawControl(QStyle::CE_PushButtonLabel, option);
    }

private:
    // Room the button's frame takes on each side.
    static constexpr int bevel = 3;

    void showCaption()
    {
        caption_ = model_.caption();
        const ShownCaption shown = shownCaption(caption_, model_.font());
        if (!fitter_) {
            fitter_.emplace(faces_, shown.font, width() - 2 * bevel,
                            isSymbolFont(model_.font()) ? Narrowing::Shrink : Narrowing::Condense);
            setFont(fitter_->font());
        }
        keepScale(*this, scale_, fitter_->scaleFor(shown.text));
        setText(shown.text);
        setAccessibleName(shown.name);
        setToolTip(shown.tooltip);
    }

    QtWindow& window_;
    CommandButton& model_;
    CaptionFaces& faces_;
    std::string caption_;  // the model's caption as shown
    std::optional<CaptionFitter> fitter_;
    qreal scale_ = 1;  // the caption's fit
};

class LabelWidget final : public QLabel {
public:
    LabelWidget(QtWindow& window, Label& model, CaptionFaces& faces, QWidget* parent)
        : QLabel(parent), window_(window), model_(model), faces_(faces)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setFrameShape(QFrame::NoFrame);
        setMargin(0);
        setAutoFillBackground(true);
        setFont(qtFont(model_.font()));
        QPalette colours = palette();
        colours.setColor(QPalette::Window, qtColor(model_.backColor()));
        setPalette(colours);
    }

    void sync()
    {
        if (!shown_ || model_.caption() != caption_) showCaption();
        const QColor fore = qtColor(model_.foreColor());
        if (palette().color(QPalette::WindowText) != fore) {
            QPalette colours = palette();
            colours.setColor(QPalette::WindowText, fore);
            setPalette(colours);
        }
        setVisible(model_.visible());
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QLabel::mousePressEvent(event);
            return;
        }
        pressed_ = true;
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QLabel::mouseReleaseEvent(event);
            return;
        }
        const bool click = pressed_ && rect().contains(event->position().toPoint());
        pressed_ = false;
        event->accept();
        if (click) window_.runInput(model_.onClick);
    }

    // The second press of a double click is not a click of its own.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        pressed_ = false;
        event->accept();
    }

private:
    // A self-sizing label takes the size of its caption; the others keep
    // theirs and narrow the font when the caption needs it.
    void showCaption()
    {
        shown_ = true;
        caption_ = model_.caption();
        setText(fromLatin1(caption_));
        if (model_.autoSize()) {
            const QFontMetrics metrics(font());
            setFixedSize(metrics.horizontalAdvance(text()), metrics.height());
            return;
        }
        if (!fitter_) fitter_.emplace(faces_, font(), width(), Narrowing::Condense);
        keepScale(*this, scale_, fitter_->scaleFor(text()));
    }

    // A narrowed caption goes through the fit's scale, drawn as the label
    // draws its text (no frame, no margin, no indent).
    void paintEvent(QPaintEvent* event) override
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

    QtWindow& window_;
    Label& model_;
    CaptionFaces& faces_;
    bool shown_ = false;
    std::string caption_;  // the model's caption as shown
    std::optional<CaptionFitter> fitter_;
    qreal scale_ = 1;  // the caption's fit
    bool pressed_ = false;
};

// A track cell's box. It takes the focus in the tab order; then Space,
// Return and Enter click its cell, and its frame shows the focus.
class PictureBoxWidget final : public QFrame {
public:
    PictureBoxWidget(QtWindow& window, PictureBox& model) : QFrame(&window), window_(window), model_(model)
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

    void sync() { setVisible(model_.visible()); }

    // The cell's label, the one the keys click.
    void holdCell(Label& label)
    {
        cell_ = &label;
        setAccessibleName(QStringLiteral("Track ") + fromLatin1(label.caption()).trimmed());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!isEnterKey(event) && event->key() != Qt::Key_Space) {
            QFrame::keyPressEvent(event);
            return;
        }
        event->accept();
        // As a mouse click, only on a cell that shows.
        if (!event->isAutoRepeat() && cell_ != nullptr && cell_->showing()) window_.run(cell_->onClick);
    }

    // Focus changes repaint the widget (QWidget does that).
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setPen(QPen(focusFrame, 0));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QtWindow& window_;
    PictureBox& model_;
    Label* cell_ = nullptr;
};

// A one-pixel outline, transparent inside and to the mouse.
class ShapeWidget final : public QWidget {
public:
    ShapeWidget(QWidget* parent, Shape& model) : QWidget(parent), model_(model)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void sync() { setVisible(model_.visible()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(qtColor(model_.borderColor()), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    Shape& model_;
};

// Events of the window's own.
const QEvent::Type postedInputEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type runHeldEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedInput final : public QEvent {
public:
    explicit PostedInput(std::function<void()> input) : QEvent(postedInputEvent), input(std::move(input)) {}
    const std::function<void()> input;
};

void endProcess()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

QtWindow::QtWindow(Form1& form)
    : QWidget(nullptr), form_(form), controls_(form.controls()), endWhileBusy_(endProcess),
      held_(new HeldEvents(*this))
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(fromLatin1(Form1::title));
    // The application's icon: the boxes show it too, the start-up ones as well.
    QApplication::setWindowIcon(discIcon());
    const QRect client = pixelRect(Form1::clientArea);
    setFixedSize(client.size());
    setGeometry(client);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, qtColor(Form1::backColor));
    colours.setColor(QPalette::WindowText, qtColor(Form1::backColor));
    setPalette(colours);
    setAutoFillBackground(true);
    setFont(qtFont(Font{}));

    for (Control* control : controls_) {
        if (QWidget* widget = createWidget(*control)) widgets_.emplace(control, widget);
    }

    // Later siblings lie in front in Qt; the window wants the earlier ones
    // in front, so raise them from the last to the first.
    for (auto control = controls_.rbegin(); control != controls_.rend(); ++control) {
        if (QWidget* widget = widgetFor(**control)) widget->raise();
    }

    QWidget* previous = nullptr;
    for (Control* control : form_.tabOrder()) {
        QWidget* widget = widgetFor(*control);
        if (widget == nullptr) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

QtWindow::~QtWindow()
{
    // The models outlive the window: leave them without an observer.
    for (Control* control : controls_) control->setObserver({});
    for (TimerBinding& binding : timers_) binding.timer->stop();
}

namespace {

// Places a widget for its model, names it after the model, shows the model's
// values and keeps following them.
template <typename Widget>
Widget* follow(Widget* widget, Control& model, const QRect& place)
{
    // A fixed size: a caption change then asks the window for no new layout.
    widget->setGeometry(place);
    widget->setFixedSize(place.size());
    widget->setObjectName(fromLatin1(model.name()));
    widget->sync();
    model.setObserver([widget](Change) { widget->sync(); });
    return widget;
}

} // namespace

QWidget* QtWindow::createWidget(Control& control)
{
    return visit(control, Overloaded{
        [this](CommandButton& model) -> QWidget* {
            auto* button = new ButtonWidget(*this, model, captionFaces_);
            // The window's own colours are for the window, not the buttons.
            QPalette colours = button->palette();
            const QPalette standard = QApplication::palette(button);
            colours.setColor(QPalette::Window, standard.color(QPalette::Window));
            colours.setColor(QPalette::WindowText, standard.color(QPalette::WindowText));
            if (const Rgb* back = model.backColor()) colours.setColor(QPalette::Button, qtColor(*back));
            button->setPalette(colours);
            return follow(button, model, pixelRect(model.place()));
        },
        [this](Label& model) -> QWidget* {
            QWidget* parent = this;
            QPoint offset;
            if (model.container() != nullptr) {
                // Containers are picture boxes, created before their labels.
                auto* box = static_cast<PictureBoxWidget*>(widgetFor(*model.container()));
                box->holdCell(model);
                parent = box;
                offset = QPoint(cellBorder, cellBorder);
            }
            return follow(new LabelWidget(*this, model, captionFaces_, parent), model, pixelRect(model.place(), offset));
        },
        [this](PictureBox& model) -> QWidget* {
            return follow(new PictureBoxWidget(*this, model), model, pixelRect(model.place()));
        },
        [this](Shape& model) -> QWidget* {
            return follow(new ShapeWidget(this, model), model, pixelRect(model.place()));
        },
        [this](Timer& model) -> QWidget* {
            bindTimer(model);
            return nullptr;
        },
    });
}

void QtWindow::bindTimer(Timer& model)
{
    auto* timer = new QTimer(this);
    timer->setObjectName(fromLatin1(model.name()));
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(model.intervalMs());
    TimerBinding& binding = timers_.emplace_back(TimerBinding{&model, timer, {}});
    connect(timer, &QTimer::timeout, this, [this, &binding] { tickFellDue(binding); });
    model.setObserver([this, &binding](Change change) {
        switch (change) {
        case Change::TimerEnabled:
        case Change::IntervalRestarted: startInterval(binding); break;
        case Change::TimerDisabled: binding.timer->stop(); break;
        case Change::Shown: break;
        }
    });
    if (model.enabled()) startInterval(binding);
}

void QtWindow::startInterval(TimerBinding& binding)
{
    const std::chrono::milliseconds interval(binding.model->intervalMs());
    binding.due = std::chrono::steady_clock::now() + interval;
    binding.timer->start(interval);
}

void QtWindow::tickFellDue(TimerBinding& binding)
{
    // Qt never fires a timer again while its own timeout runs; the tick may
    // run long (a box, a wait that lets events through), and the ticks that
    // fall due meanwhile must still reach the window, which drops them. So
    // the timer is armed for the next tick before this one is handed over:
    // one interval on, or one interval from now when time has run past that.
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::milliseconds interval(binding.model->intervalMs());
    binding.due += interval;
    if (binding.due <= now) binding.due = now + interval;
    binding.timer->start(std::chrono::ceil<std::chrono::milliseconds>(binding.due - now));
    Timer& model = *binding.model;
    auto tick = [this, &model] { run([this, &model] { form_.deliverTick(model); }); };
    if (!held_->holdTick(&model, tick)) tick();
}

QWidget* QtWindow::widgetFor(const Control& control) const
{
    const auto found = widgets_.find(&control);
    return found == widgets_.end() ? nullptr : found->second;
}

QTimer* QtWindow::timerFor(const Timer& timer) const
{
    for (const TimerBinding& binding : timers_)
        if (binding.model == &timer) return binding.timer;
    return nullptr;
}

void QtWindow::run(const std::function<void()>& callback)
{
    if (!callback) return;
    // A copy: the callback may run for long while the model's entry changes.
    const std::function<void()> handler = callback;
    ++busy_;
    handler();
    --busy_;
    // What a wait held runs once the handlers have returned, from the event
    // loop.
    if (busy_ == 0 && !held_->empty() && !runHeldPosted_) {
        runHeldPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(runHeldEvent));
    }
}

void QtWindow::runInput(const std::function<void()>& callback)
{
    if (!callback) return;
    run(callback);
    if (onInputHandled_) onInputHandled_();
}

void QtWindow::postInput(std::function<void()> input)
{
    QCoreApplication::postEvent(this, new PostedInput(std::move(input)));
}

bool QtWindow::event(QEvent* event)
{
    if (event->type() == postedInputEvent) {
        const std::function<void()> input = static_cast<PostedInput*>(event)->input;
        auto run = [this, input] { runInput(input); };
        if (!held_->holdInput(run)) run();
        return true;
    }
    if (event->type() == runHeldEvent) {
        runHeldPosted_ = false;
        // Inside a handler they run at its next doEvents, or after it.
        if (busy_ == 0) held_->runHeld();
        return true;
    }
    return QWidget::event(event);
}

void QtWindow::closeEvent(QCloseEvent* event)
{
    if (busy_ > 0 && endWhileBusy_) endWhileBusy_();
    QWidget::closeEvent(event);
}

void QtWindow::queueKeyboardClick(CommandButton& button, CommandButton* otherwise)
{
    // Through the window's posted input, so a wait without input holds it.
    // Which button takes it is decided when it runs.
    postInput([this, &button, otherwise] {
        CommandButton* taker = takesClick(button) ? &button
                               : otherwise != nullptr && takesClick(*otherwise) ? otherwise
                                                                                : nullptr;
        if (taker != nullptr && taker->onClick) taker->onClick();
    });
}

bool QtWindow::takesClick(const CommandButton& button) const
{
    const QWidget* widget = widgetFor(button);
    return widget != nullptr && widget->isEnabled() && widget->isVisible() &&
           QApplication::activeModalWidget() == nullptr;
}

} // namespace spindl::qt
