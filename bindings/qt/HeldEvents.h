#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

namespace spindl::qt {

class KeyRepeats;

// What a window keeps back while one of its handlers waits without letting
// events through: the input meant for it, in the order it came, and one tick
// of each timer whose tick fell due. Everything else goes on meanwhile:
// painting, the window manager's pings, closing the window.
//
// Input is the user's (the window system's input events for the window,
// taken by an application event filter) and the input the window queues
// itself. Held input keeps what it was when it came (its button, its place
// in the window, its modifiers), so a click made during a wait reaches the
// control it was aimed at, wherever the pointer has gone since. Of pointer
// moves that follow one another only the last is kept. Held input stays held
// until it has run, so newer input and ticks queue up behind it.
//
// Window thread only.
class HeldEvents final : public QObject {
public:
    // Holds the input of `window` and its widgets.
    explicit HeldEvents(QWidget& window);
    ~HeldEvents() override;

    // While at least one hold is on, input and ticks are held.
    void beginHold() { ++holds_; }
    void endHold() { --holds_; }

    // Holds `input` (true) while input is held; false: the caller runs it.
    bool holdInput(const std::function<void()>& input);
    // Holds `tick` (true) while a hold is on or input is held, at most one
    // per `timer`; false: the caller runs it.
    bool holdTick(const void* timer, std::function<void()> tick);

    // Runs the input held when it is called, in order, then the held ticks.
    // What their handlers hold meanwhile waits for the next call.
    void runHeld();

    bool empty() const { return input_.empty() && ticks_.empty(); }

    // Which key presses repeat a key held down; a held press that repeats its
    // key is kept marked as auto-repeat.
    const KeyRepeats& keyRepeats() const { return *keyRepeats_; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    struct HeldInput {
        std::function<void()> run;
        bool pointerMove = false; // a move of the pointer, with these buttons down
        Qt::MouseButtons buttons{};
    };
    struct HeldTick {
        const void* timer;
        std::function<void()> tick;
    };

    bool holdingInput() const { return holds_ > 0 || !input_.empty(); }

    QWidget& window_;
    KeyRepeats* keyRepeats_; // a child
    int holds_ = 0;
    std::deque<HeldInput> input_;
    std::vector<HeldTick> ticks_;
};

// Holds a window's events for as long as it lives.
class EventHold {
public:
    explicit EventHold(HeldEvents* held) : held_(held)
    {
        if (held_) held_->beginHold();
    }
    ~EventHold()
    {
        if (held_) held_->endHold();
    }
    EventHold(const EventHold&) = delete;
    EventHold& operator=(const EventHold&) = delete;

private:
    QPointer<HeldEvents> held_;
};

} // namespace spindl::qt
