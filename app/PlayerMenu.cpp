/*
 * Turns the user's picks in the window's menu into calls on the player's sources, and tells the
 * line that comes back when one is refused. Each opening of the menu starts a search for drives in
 * the background, and its answer rebuilds the Drive submenu from scratch. An entry keeps its own
 * copy of the drive it stands for and hands it to choose().
 */
#include "app/PlayerMenu.h"

#include "app/DriveChoice.h"
#include "bindings/qt/WindowMenu.h"

#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

namespace spindl::app {

namespace {

// "HL-DT-ST BD-RE BH16NS40 (/dev/sr1, /dev/cdrom), audio CD"
QString entryText(const CdromDriveEntry& drive)
{
    QString places = QString::fromStdString(drive.node);
    for (const std::string& link : drive.links) places += QStringLiteral(", ") + QString::fromStdString(link);
    const QString model =
        drive.identity.model.empty() ? QStringLiteral("CD drive") : QString::fromStdString(drive.identity.model);
    QString text = model + QStringLiteral(" (") + places + QStringLiteral(")");
    // A refusal goes before the disc: an entry that cannot be opened ends in its reason and never
    // in "audio CD".
    if (!drive.refusal.empty()) return text + QStringLiteral(": cannot open, ") + QString::fromStdString(drive.refusal);
    return drive.audioDisc ? text + QStringLiteral(", audio CD") : text;
}

} // namespace

PlayerMenu::PlayerMenu(qt::WindowMenu& menu, QWidget& window, PlayerSources& sources, BackgroundWork& work,
                       Drives drives, std::function<void(const std::string&)> tell)
    : window_(window),
      sources_(sources),
      work_(work),
      system_(drives),
      tell_(std::move(tell))
{
    menu.addEntry(QStringLiteral("Open Disc Image\u2026"), [this] { askForDisc(false); });
    menu.addEntry(QStringLiteral("Open Folder\u2026"), [this] { askForDisc(true); });
    drives_ = menu.menu().addMenu(QStringLiteral("Drive"));
    drives_->setObjectName(QStringLiteral("driveMenu"));
    // Holds the submenu's place until the first answer, when showDrives() clears it away.
    drives_->addAction(QStringLiteral("Looking for CD drives\u2026"))->setEnabled(false);
    // Looked for as the menu opens, so the list is there by the time the
    // pointer reaches the submenu.
    connect(&menu.menu(), &QMenu::aboutToShow, this, &PlayerMenu::lookForDrives);
    menu.menu().addSeparator();
}

void PlayerMenu::askForDisc(bool folder)
{
    // With "/music/a/disc.cue" loaded the dialog starts in "/music/a"; with no image loaded, in
    // the user's music folder.
    const std::string image = sources_.loadedImage();
    const QString start = image.empty() ? QStandardPaths::writableLocation(QStandardPaths::MusicLocation)
                                        : QFileInfo(QString::fromStdString(image)).absolutePath();
    auto* dialog =
        new QFileDialog(&window_, folder ? QStringLiteral("Open Folder") : QStringLiteral("Open Disc Image"), start);
    // Nothing here keeps the pointer, so the dialog has to delete itself once closed; otherwise
    // each one would stay until the window goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters({QStringLiteral("Disc images (*.cue *.wav *.wave *.flac *.aif *.aiff *.mp3 *.CUE *.WAV "
                                               "*.WAVE *.FLAC *.AIF *.AIFF *.MP3)"),
                                QStringLiteral("All files (*)")});
    }
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& chosen) {
        sources_.open({QFile::encodeName(chosen).toStdString()}, [this](const DiscOpener::Outcome& outcome) {
            if (!outcome.taken) tell_(outcome.line);
        });
    });
    // Window-modal, without a nested event loop: the window plays on.
    dialog->open();
}

void PlayerMenu::lookForDrives()
{
    // A menu closed and opened again during a search starts no second one; the answer under way
    // fills the submenu.
    if (looking_) return;
    looking_ = true;
    // The search gets a copy of `system_` and not `this`, since it runs off the window's thread;
    // `looking_` and the menu are touched only in the answer.
    work_.run([system = system_] { return listCdromDrives(system.system, system.nodes); },
              [this](std::vector<CdromDriveEntry> found) {
                  looking_ = false;
                  showDrives(found);
              });
}

void PlayerMenu::showDrives(const std::vector<CdromDriveEntry>& found)
{
    // clear() removes the entries but not their group, which is a child of the submenu, so the old
    // group is deleted by hand. On the first call it is null, which delete allows.
    delete listed_;
    drives_->clear();
    listed_ = new QActionGroup(drives_);
    if (found.empty()) drives_->addAction(QStringLiteral("No CD drive"))->setEnabled(false);
    // The drive may have been opened through a link: with "/dev/cdrom" leading to "/dev/sr1", the
    // entry for "/dev/sr1" is checked. The name stays empty while a changer plays.
    const std::string playing = sources_.drive().empty() ? std::string() : canonicalNode(sources_.drive());
    for (const CdromDriveEntry& drive : found) {
        QAction* entry = drives_->addAction(entryText(drive));
        entry->setCheckable(true);
        entry->setChecked(drive.node == playing);
        entry->setEnabled(drive.refusal.empty());
        listed_->addAction(entry);
        // `drive` is captured by value because `found` is gone by the time the user clicks.
        connect(entry, &QAction::triggered, this, [this, drive] { choose(drive); });
    }
}

void PlayerMenu::choose(const CdromDriveEntry& drive)
{
    // The drive is remembered only after the sources took it, so a refused one does not replace
    // the choice kept before.
    sources_.chooseDrive(drive.node, [this, drive](const DiscOpener::Outcome& outcome) {
        std::string error;
        if (!outcome.taken)
            tell_(outcome.line);
        else if (!rememberDrive(drive, error))
            tell_(error);
    });
}

} // namespace spindl::app
