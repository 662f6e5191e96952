// The player's parts and how they are joined: the chosen disc source behind
// the cdaudio device, the sound output, the steady clock, the Qt window and
// the desktop around it.
#include "app/PlayerWiring.h"

#include "app/ChangerDesktop.h"
#include "app/TitlesDesktop.h"
#include "app/TitlesDialog.h"
#include "app/Version.h"
#include "bindings/media/PlaybackWatcher.h"
#include "bindings/qt/DesktopNotifier.h"
#include "bindings/qt/Mpris.h"
#include "bindings/qt/QtToolkit.h"
#include "bindings/qt/QtWindow.h"
#include "bindings/qt/WindowMenu.h"
#include "platform/RandomSource.h"
#include "drive/audio/FollowingSink.h"
#include "drive/audio/PulseSinkModule.h"
#include "drive/audio/SilentSink.h"
#include "drive/cdaudio/CdAudioDevice.h"
#include "drive/mechanism/StreamingMechanism.h"
#include "ui/Form1.h"

#include <QApplication>

#include <cstdio>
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

} // namespace

void say(const std::string& line)
{
    std::fprintf(stderr, "spindl: %s\n", line.c_str());
}

int runWiredPlayer(Clock& clock, OpenedSource& opened, const PlayerSettings& settings, const PlayerHooks& hooks)
{
    QApplication::setApplicationName(QStringLiteral("spindl"));
    QApplication::setApplicationVersion(QStringLiteral(SPINDL_PRODUCT_VERSION));
    QApplication::setOrganizationName(QStringLiteral(SPINDL_COMPANY_NAME));
    QApplication::setDesktopFileName(QStringLiteral(SPINDL_DESKTOP_ID));
    if (hooks.applicationStarted) hooks.applicationStarted();

    // What the user is told while the player runs (sound lost and back, a
    // sheet handed over): on standard error, and on the desktop, where the
    // user sees it without a terminal.
    qt::DesktopNotifier notifier(QStringLiteral(SPINDL_PRODUCT_NAME), QStringLiteral(SPINDL_DESKTOP_ID));
    const auto tellUser = [&notifier](const std::string& line) {
        say(line);
        notifier.notify(line);
    };
    auto mechanism = std::make_unique<StreamingMechanism>(
        *opened.source, StreamingMechanism::Options{true, soundOutput(clock, settings.soundServer, tellUser), say,
                                    settings.deemphasis});
    StreamingMechanism& streaming = *mechanism;
    // No latency on the steady clock: every call returns as soon as it is done.
    CdAudioDevice drive(clock, std::move(mechanism), {.latency = Milliseconds(0)});
    // The desktop's media controls read the drive's replies on the way.
    PlaybackWatcher watched(drive);
    ChangerDesktop desktop(opened.changer, opened.imagePaths);
    // The titles of each disc the drive loads, looked up without waiting.
    TitlesDesktop titles(clock,
                         {[&streaming] { return streaming.toc(); }, [&streaming] { return streaming.info(); },
                          [&desktop] { return desktop.loadedImage(); }, [&desktop] { return desktop.coverPath(); },
                          opened.changer != nullptr ? titles::DiscKind::builtIn : titles::DiscKind::cd},
                         titlesSetupFromEnvironment(), say);
    AfterEachCall titledDrive(watched, [&titles] { titles.driveCalled(); });
    ClockSeededRandom random;
    qt::QtToolkit toolkit;
    MciService& called = hooks.windowDrive ? hooks.windowDrive(titledDrive) : titledDrive;
    Form1 form({called, toolkit, random, clock});
    qt::QtWindow window(form);
    toolkit.setMainWindow(&window);
    qt::Mpris mediaControls(window, form, watched, qt::Mpris::Desktop{&titles, &desktop, tellUser});
    // The window's menu, and the dialog where the user names the disc.
    qt::WindowMenu menu(window);
    TitlesDialog titlesDialog(titles, &window);
    menu.addEntry(QStringLiteral("Disc Titles\u2026"), [&titlesDialog] { titlesDialog.showAnew(); });
    // Titles show in the stream's name, the cells and the media controls.
    titles.keeper().addListener([&] {
        std::vector<std::string> named;
        for (const TrackInfo& track : titles.keeper().shown().titles.tracks) named.push_back(track.title);
        streaming.setTrackTitles(named);
        window.setTrackTitles(named);
        mediaControls.titlesChanged();
    });
    if (hooks.windowCreated) hooks.windowCreated(window);

    // Start-up shows its two boxes before the window appears.
    form.load();
    window.show();
    return QApplication::exec();
}

} // namespace spindl::app
