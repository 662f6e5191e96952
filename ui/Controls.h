#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// What every control shares: a name as the window knows it, a kind, a place,
// and one observer told after each real change of a value.
class Control {
public:
    Control(std::string name, ControlKind kind, Twips place) : name_(std::move(name)), kind_(kind), place_(place) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    const Twips& place() const { return place_; }

    bool visible() const { return visible_; }
    void setVisible(bool visible) { change(visible_, visible); }

    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

protected:
    template <typename T>
    void change(T& field, const T& value)
    {
        if (field == value) return;
        field = value;
        if (observer_) observer_();
    }
    void notify()
    {
        if (observer_) observer_();
    }

private:
    std::string name_;
    ControlKind kind_;
    Twips place_;
    bool visible_ = true;
    std::function<void()> observer_;
};

// The part of a control that shows text: caption and font.
class CaptionedControl : public Control {
public:
    CaptionedControl(std::string name, ControlKind kind, Twips place, std::string caption, Font font)
        : Control(std::move(name), kind, place), caption_(std::move(caption)), font_(std::move(font))
    {
    }

    const std::string& caption() const { return caption_; }
    void setCaption(std::string_view caption)
    {
        if (caption_ == caption) return;
        caption_ = caption;
        notify();
    }
    const Font& font() const { return font_; }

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
          backColor_(backColor), autoSize_(autoSize), container_(container)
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
        : Control(std::move(name), ControlKind::Shape, place), borderColor_(borderColor)
    {
    }
    const Rgb& borderColor() const { return borderColor_; }

private:
    Rgb borderColor_;
};

// A timer ticks on the window thread every `interval` milliseconds while
// enabled. The binding schedules the ticks and delivers them through the
// window, which decides whether a tick may run now.
class Timer final : public Control {
public:
    Timer(std::string name, int intervalMs, bool enabled)
        : Control(std::move(name), ControlKind::Timer, Twips{}), intervalMs_(intervalMs), enabled_(enabled)
    {
    }

    int intervalMs() const { return intervalMs_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { change(enabled_, enabled); }

    // Starts the interval again from now (after a modal box closed). The
    // observer is told; restarts() counts them so a binding can tell.
    void restartInterval()
    {
        ++restarts_;
        notify();
    }
    unsigned restarts() const { return restarts_; }

    std::function<void()> onTick;

private:
    int intervalMs_;
    bool enabled_;
    unsigned restarts_ = 0;
};

} // namespace spindl
