// The player's parts and how they are joined: the chosen disc source behind
// the cdaudio device, the sound output, the steady clock, the Qt window and
// the desktop around it.
#include "app/PlayerWiring.h"

#include "app/BackgroundWork.h"
#include "app/PlayerMenu.h"
#include "app/PlayerSources.h"
#include "app/Say.h"
#include "app/TitlesDesktop.h"
#include "app/TitlesDialog.h"
#include "app/Version.h"
#include "bindings/door/DoorFollower.h"
#include "bindings/media/PlaybackWatcher.h"
#include "bindings/qt/DesktopNotifier.h"
#include "bindings/qt/DoorFollowing.h"
#include "bindings/qt/Mpris.h"
#include "bindings/qt/QtToolkit.h"
#include "bindings/qt/QtWindow.h"
#include "bindings/qt/WindowMenu.h"
#include "drive/audio/FollowingSink.h"
#include "drive/audio/PulseSinkModule.h"
#include "drive/audio/SilentSink.h"
#include "drive/cdaudio/CdAudioDevice.h"
#include "drive/mechanism/StreamingMechanism.h"
#include "platform/RandomSource.h"
#include "ui/Form1.h"

#include <QApplication>

#include <memory>

namespace spindl::app {

namespace {

// The sound output, made on the first play: the sound server's, followed
// through its comings and goings (silent, in time, while there is none, and
// the user told once each way), or none at all.
StreamingMechanism::SinkFactory soundOutput(Clock& clock, bool soundServer, FollowingSink::Reporter tellUser)
{
    if (!soundServer) {
        return [&clock] { return std::make_unique<SilentSink>(clock, SilentSink::Pacing::ownThread); };
    }
    return [&clock, tellUser = std::move(tellUser)] {
        FollowingSink::Options options;
        options.server = [](std::string& error) { return loadPulseSink(error); };
        options.silent.pacing = SilentSink::Pacing::ownThread;
        options.report = tellUser;
        options.threaded = true;
        return std::make_unique<FollowingSink>(clock, std::move(options));
    };
}

void nameTheApplication()
{
    QApplication::setApplicationName(QStringLiteral("spindl"));
    QApplication::setApplicationVersion(QStringLiteral(SPINDL_PRODUCT_VERSION));
    QApplication::setOrganizationName(QStringLiteral(SPINDL_COMPANY_NAME));
    QApplication::setDesktopFileName(QStringLiteral(SPINDL_DESKTOP_ID));
}

} // namespace

// The parts in the order they are made; each is destroyed before those it
// uses.
struct WiredPlayer::Parts {
    Parts(Clock& clock, OpenedSource opened, const PlayerSettings& settings, const PlayerHooks& hooks)
        : notifier(QStringLiteral(SPINDL_PRODUCT_NAME), QStringLiteral(SPINDL_DESKTOP_ID)),
          tellUser([this](const std::string& line) {
              say(line);
              notifier.notify(line);
          }),
          cdroms(hooks.cdroms != nullptr ? *hooks.cdroms : linuxCdromSystem()),
          deviceNodes(hooks.deviceNodes != nullptr ? *hooks.deviceNodes : linuxDeviceNodes()),
          sources(
              clock, std::move(opened), work, [this](bool thenPlay) { window.queueDiscChange(thenPlay); }, cdroms),
          madeMechanism(std::make_unique<StreamingMechanism>(
              sources.source(), StreamingMechanism::Options{true, soundOutput(clock, settings.soundServer, tellUser),
                                                            say, settings.deemphasis})),
          mechanism(*madeMechanism),
          // No latency on the steady clock: every call returns as soon as it is done.
          drive(clock, std::move(madeMechanism), {.latency = Milliseconds(0)}),
          watched(drive),
          titles(clock,
                 {[this] { return mechanism.toc(); }, [this] { return mechanism.info(); },
                  [this] { return sources.loadedImage(); }, [this] { return sources.coverPath(); },
                  [this] { return sources.playsImages() ? titles::DiscKind::builtIn : titles::DiscKind::cd; }},
                 titlesSetupFromEnvironment(), say),
          titledDrive(watched, [this] { titles.driveCalled(); }),
          called(hooks.windowDrive ? hooks.windowDrive(titledDrive) : titledDrive),
          follower(called, toolkit),
          form({called, follower.toolkit(), random, clock}),
          window(form),
          doorFollowing(window, follower),
          mediaControls(window, form, watched, qt::Mpris::Desktop{&titles, &sources, tellUser}),
          menu(window),
          playerMenu(menu, window, sources, work, {cdroms, deviceNodes}, tellUser),
          titlesDialog(titles, &window)
    {
        follower.attach(form);
        toolkit.setMainWindow(&window);
        menu.addEntry(QStringLiteral("Disc Titles\u2026"), [this] { titlesDialog.showAnew(); });
        // Titles show in the stream's name, the cells and the media controls.
        titles.keeper().addListener([this] {
            std::vector<std::string> named;
            for (const TrackInfo& track : titles.keeper().shown().titles.tracks) named.push_back(track.title);
            mechanism.setTrackTitles(named);
            window.setTrackTitles(named);
            mediaControls.titlesChanged();
        });
    }

    // What the user is told while the player runs (sound lost and back, a
    // disc handed over): on standard error, and on the desktop, where the
    // user sees it without a terminal.
    qt::DesktopNotifier notifier;
    const std::function<void(const std::string&)> tellUser;
    CdromSystem& cdroms;
    DeviceNodes& deviceNodes;
    PlayerSources sources;
    std::unique_ptr<StreamingMechanism> madeMechanism; // handed to the drive
    StreamingMechanism& mechanism;
    CdAudioDevice drive;
    // The desktop's media controls read the drive's replies on the way.
    PlaybackWatcher watched;
    // The titles of each disc the drive loads, looked up without waiting.
    TitlesDesktop titles;
    AfterEachCall titledDrive;
    MciService& called;
    ClockSeededRandom random;
    qt::QtToolkit toolkit;
    // The window follows what the user's hands do to the drive.
    DoorFollower follower;
    Form1 form;
    qt::QtWindow window;
    qt::DoorFollowing doorFollowing;
    qt::Mpris mediaControls;
    // The window's menu: what to play, and the dialog where the user names
    // the disc.
    qt::WindowMenu menu;
    PlayerMenu playerMenu;
    TitlesDialog titlesDialog;
    // What is handed over is opened on threads of their own; the answers
    // come as the window's input. Destroyed first: no answer comes after.
    BackgroundWork work{[this](std::function<void()> answer) { window.postInput(std::move(answer)); }};
};

WiredPlayer::WiredPlayer(Clock& clock, OpenedSource opened, const PlayerSettings& settings, const PlayerHooks& hooks)
{
    nameTheApplication();
    if (hooks.applicationStarted) hooks.applicationStarted();
    parts_ = std::make_unique<Parts>(clock, std::move(opened), settings, hooks);
    if (hooks.windowCreated) hooks.windowCreated(parts_->window);
}

WiredPlayer::~WiredPlayer() = default;

void WiredPlayer::start()
{
    // Start-up shows its two boxes before the window appears.
    parts_->form.load();
    parts_->window.show();
}

Form1& WiredPlayer::form()
{
    return parts_->form;
}
qt::QtWindow& WiredPlayer::window()
{
    return parts_->window;
}
PlayerSources& WiredPlayer::sources()
{
    return parts_->sources;
}
PlayerMenu& WiredPlayer::menu()
{
    return parts_->playerMenu;
}
MciService& WiredPlayer::drive()
{
    return parts_->called;
}

int runWiredPlayer(Clock& clock, OpenedSource opened, const PlayerSettings& settings, const PlayerHooks& hooks)
{
    WiredPlayer player(clock, std::move(opened), settings, hooks);
    player.start();
    return QApplication::exec();
}

} // namespace spindl::app
