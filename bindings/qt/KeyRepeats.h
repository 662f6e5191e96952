#pragma once

#include <QObject>

#include <set>

class QKeyEvent;

namespace spindl::qt {

// Which key presses repeat a key that is already down. With the X server's
// detectable auto-repeat (X11Window.h) a held key sends presses and one
// release, and Qt marks none of those presses as auto-repeat; so a press of
// a key already down, with no release between, counts as a repeat here,
// whichever window or widget the earlier press went to. Each key event is
// seen once, as the window system delivers it to its window, before a wait
// may hold it; the copy HeldEvents keeps of a repeating press is marked as
// auto-repeat. Window thread only.
class KeyRepeats final : public QObject {
public:
    explicit KeyRepeats(QObject* parent);
    ~KeyRepeats() override;

    // True for a press that repeats its key: marked so, or the press the
    // window system is delivering now when its key was down already.
    bool repeats(const QKeyEvent& press) const;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    std::set<int> down_; // keys pressed and not yet released
    // The press being delivered now, as the window system gave it.
    const QKeyEvent* delivered_ = nullptr;
    int deliveredKey_ = 0;
    quint64 deliveredAt_ = 0;
    bool deliveredRepeats_ = false;
};

} // namespace spindl::qt
