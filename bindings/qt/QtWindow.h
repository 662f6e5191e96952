#pragma once

#include "bindings/qt/CaptionFit.h"
#include "bindings/qt/HeldEvents.h"
#include "bindings/qt/KeyRepeats.h"
#include "ui/Form1.h"

#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QCloseEvent;
class QTimer;

namespace spindl::qt {

class LabelWidget;

// The property of a button's or a label's widget that holds the scale its
// caption is drawn at when it had to be narrowed to fit (CaptionFitter);
// unset while the caption has fitted as it is.
inline constexpr const char* captionScaleProperty = "captionScale";

// The window on screen: one Qt widget per control model of a Form1, kept up
// to date by observing the models, and the Qt input and timers turned into
// the models' event callbacks.
//
// Layout: the client area and every control are placed by their twips, 15 to
// a pixel. Where controls overlap, the one created earlier lies in front. The
// window has a fixed size and a title bar with the system menu and close
// button only.
//
// Events: a click (left press and release on the button, or Space, Return
// or Enter on a focused button) runs onClick; a press of any mouse button
// runs onMouseDown and its release onMouseUp; the keyboard runs those two
// only on a button held rather than clicked (a search), where Space, Return
// or Enter going down and coming up press and release it. A left press and
// release on a label runs its onClick, and so do Space, Return and Enter on
// a track cell that has the focus, which shows a focus frame. Disabled and
// hidden widgets take no input. At the first showing the focus is on the
// first control of the tab order that takes it; a focused button shows a
// plain yellow mark. Buttons and cells have accessible names (a button's
// role or caption, "Track 5"); track cells are buttons for accessibility,
// with a Press action and their red mark as the checked state; a mode's
// button is checked while its mode runs; the read-outs of a track's length
// and elapsed time are named with their caption ("Length: 03:12"); a hidden
// control is not in the accessible tree (Accessibility.h). The
// transport buttons show their role as a tooltip. Each timer model has a
// QTimer that follows it and hands every tick that falls due to
// Form1::deliverTick, which decides whether it runs.
class QtWindow final : public QWidget {
    Q_OBJECT

public:
    // Takes up every control of `form`: `form` must outlive the window.
    explicit QtWindow(Form1& form);
    ~QtWindow() override;

    // The widget that shows `control`; null for a timer.
    QWidget* widgetFor(const Control& control) const;
    // The Qt timer that drives `timer`: armed for the next tick while the
    // model is enabled.
    QTimer* timerFor(const Timer& timer) const;

    // The titles of the disc's tracks, first to last, for the track cells'
    // tooltips and accessible names ("3. Title"); a cell past the titles,
    // or with an empty one, has none. The captions stay as they are.
    void setTrackTitles(const std::vector<std::string>& titles);

    // True while an event callback of a control runs (handlers nested in it
    // included).
    bool busy() const { return busy_ > 0; }

    // Input the window gives itself (a remote control's click): `input`
    // runs from the event loop as the user's input does, counted as input,
    // and is held like it while a handler waits without input.
    void postInput(std::function<void()> input);

    // What the window keeps back while a handler waits without input. Held
    // input and ticks run at runHeld(), or soon after the running handler
    // has returned.
    HeldEvents& heldEvents() { return *held_; }
    // Which key presses repeat a key held down.
    const KeyRepeats& keyRepeats() const { return held_->keyRepeats(); }
    void runHeld() { held_->runHeld(); }

    // Paint turns. While the refresh timer ticks, the read-outs that change
    // as the disc plays or a search is held (LabelWidget::paceCaption) show
    // their new captions together once a second: at the end of each refresh
    // tick, or a second after the first of them changed should no tick come
    // by then. So the window repaints once a second for them all.
    bool pacesReadOuts() const { return refreshTicking_; }
    // A paced read-out's caption waits for the next turn.
    void waitForPaintTurn();
    // Every paced read-out shows its caption now.
    void takePaintTurn();

    // Told after each input callback has run (not after ticks).
    void setOnInputHandled(std::function<void()> handled) { onInputHandled_ = std::move(handled); }
    // Runs before each tick is handed to the window, as part of it.
    void setBeforeTick(std::function<void()> before) { beforeTick_ = std::move(before); }

    // Closing the window ends the program at once. When no handler runs, the
    // window just closes and the event loop ends. A handler that waits for
    // the drive while letting events through would keep running without a
    // window, so closing during one calls `end`, which by default ends the
    // process on the spot. Tests replace it.
    void setEndWhileBusy(std::function<void()> end) { endWhileBusy_ = std::move(end); }

    // Runs an event callback of a model (no-op when empty), counted as busy.
    void run(const std::function<void()>& callback);
    // The same for an input callback (a click, press or release), which is
    // held while a handler waits without input.
    void runInput(const std::function<void()>& callback);

    // Input from outside the window (the desktop's media controls): queues
    // a click of `button` from the keyboard, an input event of the window
    // delivered in order with the others and run when the window would run
    // a click, nested in a handler that lets events through. At delivery it
    // runs the button's click handler alone, as a keyboard click does; when
    // the button is disabled or hidden, or a modal box holds the window's
    // input, it clicks `otherwise` instead if that one can take the click,
    // else nothing.
    void queueKeyboardClick(CommandButton& button, CommandButton* otherwise = nullptr);
    // The same click at once, from input already running.
    void clickNow(CommandButton& button, CommandButton* otherwise = nullptr);
    // Whether `button` takes a click now: enabled, shown and no modal box
    // holding the window's input.
    bool takesClick(const CommandButton& button) const;

    // Input from outside the window that puts another disc in (the desktop
    // handing a disc image over, the menu's choice of a drive): queues, as
    // one input event, the user's clicks that do it, each taken when its
    // turn comes by a button that takes a click then: the repeat button
    // while an A-B repeat runs (which ends it), Stop, Open CD Door and Close
    // CD Door (each as a mouse click: its press, release and click), and,
    // with `thenPlay`, Play. Then the window comes to the front.
    void queueDiscChange(bool thenPlay);
    // Shows the window in front and gives it the focus.
    void raiseToFront();

signals:
    // After the widget of `button` has taken up its model's values.
    void buttonSynced(const CommandButton& button);
    // After each input callback has run (not after ticks).
    void inputHandled();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The first showing asks the window system for the fixed dialog frame
    // and for key auto-repeat without releases (X11Window.h), and gives the
    // focus to the first control of the tab order that takes it (shown and
    // enabled).
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A timer model's ticks: a single-shot QTimer armed for the next tick,
    // due at `due`.
    struct TimerBinding {
        Timer* model = nullptr;
        QTimer* timer = nullptr;
        std::chrono::steady_clock::time_point due;
    };

    QWidget* createWidget(Control& control);
    // A QTimer that follows the model and hands each tick to the window.
    void bindTimer(Timer& model);
    void startInterval(TimerBinding& binding);
    void tickFellDue(TimerBinding& binding);

    Form1& form_;
    // The faces of the widgets' captions. The widgets, QWidget's children,
    // are deleted after it, and no longer fit captions then.
    CaptionFaces captionFaces_;
    std::vector<Control*> controls_;
    std::map<const Control*, QWidget*> widgets_;
    std::deque<TimerBinding> timers_; // a deque: the observers hold references
    int busy_ = 0;
    std::function<void()> endWhileBusy_;
    HeldEvents* held_;           // a child of the window
    bool runHeldPosted_ = false; // a request to run the held events is queued
    std::function<void()> onInputHandled_;
    std::function<void()> beforeTick_;
    bool shownBefore_ = false;
    std::vector<LabelWidget*> pacedReadOuts_;
    std::function<void()> refreshHandler_; // the refresh timer's tick handler, run by the window's own
    bool refreshTicking_ = false;          // a refresh tick has run since the timer was switched on
    QTimer* paintTurn_;                    // the turn when no refresh tick comes first
};

} // namespace spindl::qt
