#include "bindings/door/DoorFollower.h"

#include "device/ErrorReport.h"
#include "ui/Form1.h"

#include <utility>

namespace spindl {

DoorFollower::DoorFollower(MciService& drive, Toolkit& toolkit) : drive_(drive), boxes_(*this, toolkit) {}

bool DoorFollower::changed()
{
    return drive_.handChanges().count != followed_;
}

void DoorFollower::follow()
{
    if (form_ == nullptr || following_ || boxes_.boxOpen()) return;
    const MciService::HandChanges drive = drive_.handChanges();
    if (drive.count == followed_) return;
    followed_ = drive.count;
    following_ = true;
    if (drive.trayOut) {
        // A window that has the door open already shows the tray out.
        if (!form_->DoorOpen) {
            form_->Command4_MouseDown();
            form_->Command4_Click();
        }
    } else {
        form_->Command3_MouseDown();
        form_->Command3_Click();
    }
    following_ = false;
    boxes_.changeFollowed();
}

void DoorFollower::OneBoxPerChange::messageBox(std::string_view title, std::string_view text)
{
    // An error report of a handler that met the change before the follower
    // did (a click that came first) counts as the change's box.
    const bool ofAChange =
        title == errorReportTitle && text == errorReportText && (follower_.following_ || follower_.changed());
    if (ofAChange && std::exchange(shown_, true)) return;
    ++open_;
    inner_.messageBox(title, text);
    --open_;
}

} // namespace spindl
