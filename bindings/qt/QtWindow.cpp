#include "bindings/qt/QtWindow.h"

#include "bindings/qt/Accessibility.h"
#include "bindings/qt/ButtonWidget.h"
#include "bindings/qt/Captions.h"
#include "bindings/qt/DiscIcon.h"
#include "bindings/qt/LabelWidget.h"
#include "bindings/qt/PictureBoxWidget.h"
#include "bindings/qt/ShapeWidget.h"
#include "bindings/qt/WidgetLook.h"
#include "bindings/qt/X11Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace spindl::qt {

namespace {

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
    model.setObserver([widget](Change) {
        const bool wasHidden = widget->isHidden();
        widget->sync();
        // Hidden, a control leaves the accessible tree; shown, it comes back.
        if (widget->isHidden() != wasHidden) announceShown(*widget, !widget->isHidden());
    });
    return widget;
}

// Runs `also` after each change of `model`, beside its widget's observer.
void watchBesides(Control& model, std::function<void(Change)> also)
{
    model.setObserver([observer = model.observer(), also = std::move(also)](Change change) {
        if (observer) observer(change);
        also(change);
    });
}

} // namespace

QtWindow::QtWindow(Form1& form)
    : QWidget(nullptr),
      form_(form),
      controls_(form.controls()),
      endWhileBusy_(endProcess),
      held_(new HeldEvents(*this)),
      paintTurn_(new QTimer(this))
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(fromLatin1(Form1::title));
    installAccessibility();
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

    // A read-out's value is named after the caption beside it; a mode's
    // button is checked while the mode's indicator shows.
    for (auto [value, caption] : {std::pair{&form.lblsl4, &form.Label4}, {&form.lblet5, &form.Label5}}) {
        auto* shown = static_cast<LabelWidget*>(widgetFor(*value));
        shown->nameAfter(*caption);
        shown->sync();
        watchBesides(*caption, [shown](Change) { shown->sync(); });
    }
    for (auto [button, indicator] : {std::pair{&form.cmd_prog, &form.lbl_prog},
                                     {&form.cmd_shuf, &form.lbl_shuf},
                                     {&form.cmd_rand, &form.lbl_rand},
                                     {&form.cmd_rep, &form.lbl_rep}}) {
        auto* shown = static_cast<ButtonWidget*>(widgetFor(*button));
        shown->showModeBy(*indicator);
        watchBesides(*indicator, [shown](Change) { shown->modeChanged(); });
    }

    // The refresh tick's labels and the search's read-outs change while the
    // disc plays: one paint turn a second for them, at the end of each
    // refresh tick.
    for (Label* readOut : {&form.Label2, &form.lblsl4, &form.lblet5, &form.Label6, &form.lblsf, &form.lblsr}) {
        auto* shown = static_cast<LabelWidget*>(widgetFor(*readOut));
        shown->paceCaption();
        pacedReadOuts_.push_back(shown);
    }
    paintTurn_->setSingleShot(true);
    paintTurn_->setInterval(std::chrono::seconds(1));
    connect(paintTurn_, &QTimer::timeout, this, [this] { takePaintTurn(); });
    refreshHandler_ = std::move(form.Timer1.onTick);
    form.Timer1.onTick = [this] {
        refreshTicking_ = true;
        if (refreshHandler_) refreshHandler_();
        takePaintTurn();
    };
    watchBesides(form.Timer1, [this](Change change) {
        if (change != Change::TimerDisabled) return;
        refreshTicking_ = false;
        takePaintTurn();
    });

    QWidget* previous = nullptr;
    for (Control* control : form_.tabOrder()) {
        QWidget* widget = widgetFor(*control);
        if (widget == nullptr) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void QtWindow::setTrackTitles(const std::vector<std::string>& titles)
{
    for (std::size_t cell = 0; cell < form_.Picture1.size(); ++cell) {
        auto* box = static_cast<PictureBoxWidget*>(widgetFor(form_.Picture1[cell]));
        box->setTrackTitle(cell < titles.size() ? QString::fromStdString(titles[cell]) : QString());
    }
}

QtWindow::~QtWindow()
{
    // The models outlive the window: leave them without an observer, and the
    // refresh timer with its own handler.
    for (Control* control : controls_) control->setObserver({});
    form_.Timer1.onTick = std::move(refreshHandler_);
    for (TimerBinding& binding : timers_) binding.timer->stop();
}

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
                                  if (const Rgb* back = model.backColor())
                                      colours.setColor(QPalette::Button, qtColor(*back));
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
                                  return follow(new LabelWidget(*this, model, captionFaces_, parent), model,
                                                pixelRect(model.place(), offset));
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
    auto tick = [this, &model] {
        run([this, &model] {
            if (beforeTick_) beforeTick_();
            form_.deliverTick(model);
        });
    };
    if (!held_->holdTick(&model, tick)) tick();
}

void QtWindow::waitForPaintTurn()
{
    if (!paintTurn_->isActive()) paintTurn_->start();
}

void QtWindow::takePaintTurn()
{
    paintTurn_->stop();
    for (LabelWidget* readOut : pacedReadOuts_) readOut->takePaintTurn();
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
    emit inputHandled();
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

void QtWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(shownBefore_, true)) return;
    // Before the window is first mapped, so the window manager frames it so
    // from the start.
    askForFixedDialogFrame(*this);
    askForDetectableAutoRepeat();
    for (Control* control : form_.tabOrder()) {
        QWidget* widget = widgetFor(*control);
        if (widget != nullptr && widget->isEnabled() && widget->isVisibleTo(this)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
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
    postInput([this, &button, otherwise] { clickNow(button, otherwise); });
}

void QtWindow::clickNow(CommandButton& button, CommandButton* otherwise)
{
    CommandButton* taker = takesClick(button)                               ? &button
                           : otherwise != nullptr && takesClick(*otherwise) ? otherwise
                                                                            : nullptr;
    if (taker != nullptr && taker->onClick) taker->onClick();
}

void QtWindow::queueDiscChange(bool thenPlay)
{
    postInput([this, thenPlay] {
        // As the mouse clicks it: a press that disables the button leaves no click.
        const auto mouseClick = [this](CommandButton& button) {
            if (!takesClick(button)) return;
            if (button.onMouseDown) button.onMouseDown();
            if (button.onMouseUp) button.onMouseUp();
            if (button.onClick && takesClick(button)) button.onClick();
        };
        if (form_.playMode() == Form1::PlayMode::repeat) clickNow(form_.cmd_rep);
        clickNow(form_.Command5);
        mouseClick(form_.Command4);
        mouseClick(form_.Command3);
        if (thenPlay) clickNow(form_.Command1);
        raiseToFront();
    });
}

void QtWindow::raiseToFront()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

bool QtWindow::takesClick(const CommandButton& button) const
{
    const QWidget* widget = widgetFor(button);
    return widget != nullptr && widget->isEnabled() && widget->isVisible() &&
           QApplication::activeModalWidget() == nullptr;
}

} // namespace spindl::qt
