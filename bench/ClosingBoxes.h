#pragma once

#include "bindings/qt/QtToolkit.h"

#include <QApplication>
#include <QTimer>

namespace spindl::bench {

// The Qt toolkit with every box closed as soon as it is up, as a user at
// once pressing Return would.
class ClosingBoxes final : public Toolkit {
public:
    explicit ClosingBoxes(qt::QtToolkit& qt) : qt_(qt) {}
    void messageBox(std::string_view title, std::string_view text) override
    {
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        qt_.messageBox(title, text);
    }
    void doEvents() override { qt_.doEvents(); }
    void doEventsFor(Milliseconds duration) override { qt_.doEventsFor(duration); }

private:
    qt::QtToolkit& qt_;
};

} // namespace spindl::bench
