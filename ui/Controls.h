#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Plain models of the window's controls. Handlers read and write only these;
// a binding (Qt, or the headless toolkit) observes them and turns input into
// calls of their event callbacks.
namespace spindl {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace colors {
inline constexpr Rgb darkRed{64, 0, 0};
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb yellow{255, 255, 0};
inline constexpr Rgb red{255, 0, 0};
inline constexpr Rgb teal{0, 192, 192};
} // namespace colors

struct Font {
    std::string name = "Arial";
    double points = 8.25;
    bool bold = false;
    friend bool operator==(const Font&, const Font&) = default;
};

// Position and size in twips (1/1440 inch), relative to the client area or,
// for a cell's label, to its picture box.
struct Twips {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Twips&, const Twips&) = default;
};

enum class ControlKind { CommandButton, Label, PictureBox, Shape, Timer };

// What a control's observer is told has changed.
enum class Change {
    Shown,             // something a widget shows: caption, colour, visibility, a button's enabled state
    TimerEnabled,      // a timer was switched on: its interval starts now
    TimerDisabled,     // a timer was switched off: no tick comes until it is switched on again
    IntervalRestarted, // a running timer starts its interval again from now
};

// What every control shares: a name as the window knows it, a kind, a place,
// and one observer told after each real change, with what changed. Only the
// concrete kinds below are made, each with its own kind; visit() (at the end)
// hands a control over as its kind.
class Control {
public:
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    const Twips& place() const { return place_; }

    bool visible() const { return visible_; }
    void setVisible(bool visible) { change(visible_, visible); }

    // The binding's observer; it replaces the one before, and an empty one
    // leaves the control unobserved. It runs inside the setter that made the
    // change, after the new value is in place.
    void setObserver(std::function<void(Change)> observer) { observer_ = std::move(observer); }
    // The observer in place, for one that watches besides it and passes
    // each change on.
    const std::function<void(Change)>& observer() const { return observer_; }

protected:
    Control(std::string name, ControlKind kind, Twips place) : name_(std::move(name)), kind_(kind), place_(place) {}

    template <typename T>
    void change(T& field, const T& value)
    {
        if (field == value) return;
        field = value;
        notify(Change::Shown);
    }
    void notify(Change what)
    {
        if (observer_) observer_(what);
    }

private:
    std::string name_;
    ControlKind kind_;
    Twips place_;
    bool visible_ = true;
    std::function<void(Change)> observer_;
};

// The part of a control that shows text: caption and font.
class CaptionedControl : public Control {
public:
    const std::string& caption() const { return caption_; }
    void setCaption(std::string_view caption)
    {
        if (caption_ == caption) return;
        caption_ = caption;
        notify(Change::Shown);
    }
    const Font& font() const { return font_; }

protected:
    CaptionedControl(std::string name, ControlKind kind, Twips place, std::string caption, Font font)
        : Control(std::move(name), kind, place),
          caption_(std::move(caption)),
          font_(std::move(font))
    {
    }

private:
    std::string caption_;
    Font font_;
};

class CommandButton final : public CaptionedControl {
public:
    CommandButton(std::string name, Twips place, std::string caption, Font font)
        : CaptionedControl(std::move(name), ControlKind::CommandButton, place, std::move(caption), std::move(font))
    {
    }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { change(enabled_, enabled); }

    // Unset when the window gives the button no background colour of its own.
    const Rgb* backColor() const { return hasBackColor_ ? &backColor_ : nullptr; }
    void setBackColorAtCreation(Rgb color)
    {
        backColor_ = color;
        hasBackColor_ = true;
    }

    // Event table entries; empty where the button has no handler.
    std::function<void()> onClick;
    std::function<void()> onMouseDown;
    std::function<void()> onMouseUp;

private:
    bool enabled_ = true;
    bool hasBackColor_ = false;
    Rgb backColor_{};
};

class PictureBox final : public Control {
public:
    PictureBox(std::string name, Twips place) : Control(std::move(name), ControlKind::PictureBox, place) {}
};

class Label final : public CaptionedControl {
public:
    Label(std::string name, Twips place, std::string caption, Font font, Rgb backColor, bool autoSize,
          PictureBox* container = nullptr)
        : CaptionedControl(std::move(name), ControlKind::Label, place, std::move(caption), std::move(font)),
          backColor_(backColor),
          autoSize_(autoSize),
          container_(container)
    {
    }

    const Rgb& foreColor() const { return foreColor_; }
    void setForeColor(Rgb color) { change(foreColor_, color); }
    const Rgb& backColor() const { return backColor_; }
    // A self-sizing label takes the size of its caption whenever it changes.
    bool autoSize() const { return autoSize_; }
    // The picture box the label sits in, or null for the window itself.
    PictureBox* container() const { return container_; }
    // Seen on screen: shown itself and inside a shown container.
    bool showing() const { return visible() && (container_ == nullptr || container_->visible()); }

    std::function<void()> onClick;

private:
    Rgb foreColor_ = colors::yellow;
    Rgb backColor_;
    bool autoSize_;
    PictureBox* container_;
};

// A rectangle drawn as a one-pixel outline with a transparent inside.
class Shape final : public Control {
public:
    Shape(std::string name, Twips place, Rgb borderColor)
        : Control(std::move(name), ControlKind::Shape, place),
          borderColor_(borderColor)
    {
    }
    const Rgb& borderColor() const { return borderColor_; }

private:
    Rgb borderColor_;
};

// A timer ticks on the window thread every `interval` milliseconds while
// enabled. The binding schedules the ticks and hands each one that falls due
// to the window (Form1::deliverTick), which decides whether it runs.
//
// What the observer is told, and what a binding does about it:
//   TimerEnabled       the interval starts now; the first tick falls due one
//                      interval on.
//   TimerDisabled      nothing falls due any more; a tick already handed
//                      over is withheld by the window.
//   IntervalRestarted  the interval starts again now; the tick that was
//                      coming does not come. Only ever told while enabled.
// A binding needs nothing more than these three to schedule the ticks.
class Timer final : public Control {
public:
    Timer(std::string name, int intervalMs, bool enabled)
        : Control(std::move(name), ControlKind::Timer, Twips{}),
          intervalMs_(std::max(intervalMs, 1)),
          enabled_(enabled)
    {
    }

    int intervalMs() const { return intervalMs_; }
    // A new interval (at least 1 ms); a running timer starts it from now.
    void setIntervalMs(int intervalMs)
    {
        intervalMs = std::max(intervalMs, 1);
        if (intervalMs_ == intervalMs) return;
        intervalMs_ = intervalMs;
        if (enabled_) notify(Change::IntervalRestarted);
    }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled)
    {
        if (enabled_ == enabled) return;
        enabled_ = enabled;
        notify(enabled ? Change::TimerEnabled : Change::TimerDisabled);
    }

    // Starts the interval again from now. A stopped timer stays stopped and
    // its observer is not told.
    void restartInterval()
    {
        if (enabled_) notify(Change::IntervalRestarted);
    }

    std::function<void()> onTick;

private:
    int intervalMs_;
    bool enabled_;
};

// A set of callables as one overloaded callable, for visit():
//   visit(control, Overloaded{[](CommandButton& b) { ... }, [](Control& other) { ... }});
template <typename... Callables>
struct Overloaded : Callables... {
    using Callables::operator()...;
};
template <typename... Callables>
Overloaded(Callables...) -> Overloaded<Callables...>;

namespace detail {
template <typename Kind, typename From>
using SameConstAs = std::conditional_t<std::is_const_v<From>, const Kind, Kind>;

template <typename From, typename Visitor>
decltype(auto) visitControl(From& control, Visitor&& visitor)
{
    // The kind is set by the concrete class's own constructor, so the cast
    // names what the control is.
    switch (control.kind()) {
    case ControlKind::CommandButton: return visitor(static_cast<SameConstAs<CommandButton, From>&>(control));
    case ControlKind::Label: return visitor(static_cast<SameConstAs<Label, From>&>(control));
    case ControlKind::PictureBox: return visitor(static_cast<SameConstAs<PictureBox, From>&>(control));
    case ControlKind::Shape: return visitor(static_cast<SameConstAs<Shape, From>&>(control));
    case ControlKind::Timer: break;
    }
    return visitor(static_cast<SameConstAs<Timer, From>&>(control));
}
} // namespace detail

// The one way to act on a control by its kind: calls `visitor` with the
// control as what it is (CommandButton, Label, PictureBox, Shape or Timer)
// and returns what that call returns, which must be the same type for every
// kind. Overload resolution picks the nearest match, so a callable for a base
// (CaptionedControl, Control) takes the kinds that have none of their own.
template <typename Visitor>
decltype(auto) visit(Control& control, Visitor&& visitor)
{
    return detail::visitControl(control, std::forward<Visitor>(visitor));
}
template <typename Visitor>
decltype(auto) visit(const Control& control, Visitor&& visitor)
{
    return detail::visitControl(control, std::forward<Visitor>(visitor));
}

} // namespace spindl
