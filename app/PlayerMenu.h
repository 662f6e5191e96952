#pragma once

#include "app/BackgroundWork.h"
#include "app/PlayerSources.h"
#include "drive/disc/CdromDrives.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QActionGroup;
class QMenu;
class QWidget;

namespace spindl::qt {
class WindowMenu;
}

namespace spindl::app {

// The player's entries in the window's menu. "Open Disc Image…" and "Open
// Folder…" ask for a sheet or sound file, or a folder, in a dialog that
// leaves the window playing, and play it as one handed over from the
// desktop (PlayerSources::open). The "Drive" submenu lists the CD drives
// (listCdromDrives), looked for anew on a thread of their own each time the
// menu opens: udev's model and the node with the links that lead to it, the
// one holding an audio CD marked, the one that plays checked, one the user
// may not open shown with why. Choosing one puts it in as a close of the
// door does (PlayerSources::chooseDrive) and keeps it as the drive chosen
// (rememberDrive). What cannot be done is told in one line through `tell`.
//
// Contract: made, used and destroyed on the window's thread; `menu`,
// `sources` and `work` outlive it, and the drives' `system` and `nodes`
// any work it starts.
class PlayerMenu final : public QObject {
public:
    struct Drives {
        CdromSystem& system;
        DeviceNodes& nodes;
    };

    PlayerMenu(qt::WindowMenu& menu, QWidget& window, PlayerSources& sources, BackgroundWork& work, Drives drives,
               std::function<void(const std::string& line)> tell);

    // The Drive submenu.
    QMenu& drives() { return *drives_; }
    // Whether the drives are being looked for: their entries come when done.
    bool lookingForDrives() const { return looking_; }

private:
    // Asks in a dialog for what to open; `folder` for a folder.
    void askForDisc(bool folder);
    void lookForDrives();
    void showDrives(const std::vector<CdromDriveEntry>& found);
    void choose(const CdromDriveEntry& drive);

    QWidget& window_;
    PlayerSources& sources_;
    BackgroundWork& work_;
    Drives system_;
    std::function<void(const std::string&)> tell_;
    QMenu* drives_;
    QActionGroup* listed_ = nullptr; // the drives' entries, one checked
    bool looking_ = false;
};

} // namespace spindl::app
