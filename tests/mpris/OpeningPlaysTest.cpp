// The whole player, wired as it runs, takes a disc image from the desktop
// (MPRIS OpenUri, a second `spindl SHEET`) in every state the window can be
// in: the new disc plays from its first track through the window's own
// clicks and the window shows it; a bad sheet leaves everything as it was;
// a second bare `spindl` raises the window and exits 0. On the test's
// private session bus, silently, in real time; the waits are on what the
// window and the drive show, their bounds only stop a hang.
#include "MprisFixture.h"

#include "app/PlayerWiring.h"
#include "app/SourceChoice.h"
#include "tests/support/PrivateEnvironment.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>

namespace spindl::qt::test {
namespace {

// Every control's state the window shows, but the read-outs the status
// refresh rewrites each second.
std::vector<std::string> shownState(Form1& form)
{
    static const std::set<std::string> refreshed{"Label2", "lblsl4", "lblet5", "Label6"};
    std::vector<std::string> shown;
    for (Control* control : form.controls()) {
        if (refreshed.count(control->name()) != 0) continue;
        std::string state = control->name() + (control->visible() ? " shown" : " hidden");
        visit(*control, Overloaded{
                            [&](CommandButton& button) {
                                state += " '" + button.caption() + (button.enabled() ? "' on" : "' off");
                            },
                            [&](Label& label) { state += " '" + label.caption() + "'"; },
                            [](auto&) {},
                        });
        shown.push_back(state);
    }
    return shown;
}

class OpeningPlays : public ::testing::Test {
public:
    OpeningPlays()
    {
        spindl::test::isolatePlayer(environment, folder.path().toStdString());
        // First disc: two tracks, 30 s; the second: three, a minute.
        firstSheet = writeSheet("first", {0, 10});
        secondSheet = writeSheet("second", {0, 20, 40}, 60);
        badSheet = folder.filePath("bad.cue").toStdString();
        std::ofstream(badSheet) << "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";

        std::string error;
        auto opened = app::openSource(*app::readSourceChoice(firstSheet, error), clock, error);
        EXPECT_TRUE(opened) << error;
        app::PlayerHooks hooks;
        hooks.windowDrive = [this](MciService& drive) -> MciService& { return recorder.emplace(drive); };
        player.emplace(clock, std::move(*opened), app::PlayerSettings{.soundServer = false}, hooks);
        {
            ModalBoxCloser closer;
            player->start();
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
        EXPECT_TRUE(QTest::qWaitFor([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(QString::fromLatin1(Mpris::busName));
        }));
    }
    ~OpeningPlays() override
    {
        player.reset();
        QDBusConnection::disconnectFromBus(client.name());
    }

    std::string writeSheet(const std::string& name, const std::vector<int>& startSeconds, int seconds = 30)
    {
        const QString data = folder.filePath(QString::fromStdString(name + ".bin"));
        std::ofstream(data.toStdString(), std::ios::binary) << std::string(seconds * 75 * 2352, '\0');
        std::ofstream sheet(folder.filePath(QString::fromStdString(name + ".cue")).toStdString());
        sheet << "FILE \"" << name << ".bin\" BINARY\n";
        for (std::size_t track = 0; track < startSeconds.size(); ++track)
            sheet << "  TRACK 0" << track + 1 << " AUDIO\n    INDEX 01 00:" << startSeconds[track] / 10
                  << startSeconds[track] % 10 << ":00\n";
        return folder.filePath(QString::fromStdString(name + ".cue")).toStdString();
    }

    Form1& form() { return player->form(); }
    QtWindow& window() { return player->window(); }
    std::string ask(const char* query)
    {
        char reply[128] = {};
        player->drive().mciSendString(query, reply, sizeof reply, 0);
        return reply;
    }
    void click(CommandButton& button) { QTest::mouseClick(window().widgetFor(button), Qt::LeftButton); }

    // OpenUri from a thread of its own while the window's thread runs on.
    std::future<QDBusMessage> openUri(const std::string& path)
    {
        return std::async(
            std::launch::async, [connection = client, uri = QUrl::fromLocalFile(QString::fromStdString(path))] {
                QDBusInterface remote(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                                      QString::fromLatin1(Mpris::playerInterface), connection);
                return remote.call(QDBus::Block, QStringLiteral("OpenUri"), uri.toString(QUrl::FullyEncoded));
            });
    }
    // A second start of the player, its exit status.
    int secondStart(const QStringList& arguments)
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        // Offscreen, as this one: a refusal is told on standard error alone.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(SPINDL_PLAYER), arguments);
        EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    // The second disc plays from its first track, and the window shows it.
    bool secondDiscPlays()
    {
        return form().lblds.visible() && form().lblds.caption() == "Disk Status: Playing" &&
               !form().lbldoor.visible() && form().Label7.caption() == "Total Tracks:   3" &&
               ask("status cdaudio mode") == "playing" && ask("status cdaudio current track") == "1";
    }
    void expectTheSecondDiscPlaying()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return secondDiscPlays(); }, 20000))
            << form().lblds.caption() << ", " << form().Label7.caption() << ", the drive " << ask("status cdaudio mode")
            << " on track " << ask("status cdaudio current track");
        EXPECT_EQ(form().Label3.caption(), "CD Length:   01:00");
        EXPECT_TRUE(form().Picture1[2].visible());
        EXPECT_FALSE(form().Picture1[3].visible());
        EXPECT_FALSE(form().lbl_shuf.visible());
        EXPECT_FALSE(form().lbl_rep.visible());
        EXPECT_EQ(form().cmd_rep.caption(), "Start Repeat");
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    // Another window has the focus, as the file manager's would.
    void lookAway()
    {
        elsewhere.show();
        elsewhere.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    }

    QWidget elsewhere;
    QTemporaryDir folder;
    spindl::test::ScopedEnvironment environment;
    SteadyClock clock;
    std::string firstSheet, secondSheet, badSheet;
    std::optional<RecordingMci> recorder;
    std::optional<app::WiredPlayer> player;
    QDBusConnection client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("opening-plays-client"));
};

// Where the window stands when the disc comes.
struct State {
    const char* name;
    std::function<void(OpeningPlays&)> reach;
};

void PrintTo(const State& state, std::ostream* out)
{
    *out << state.name;
}

const State states[] = {
    {"Stopped", [](OpeningPlays&) {}},
    {"Playing",
     [](OpeningPlays& t) {
         t.click(t.form().Command1);
         EXPECT_EQ(t.ask("status cdaudio mode"), "playing");
     }},
    {"Paused",
     [](OpeningPlays& t) {
         t.click(t.form().Command1);
         t.click(t.form().Command2);
         EXPECT_EQ(t.form().lblds.caption(), "Disk Status: Paused");
     }},
    {"InShuffle",
     [](OpeningPlays& t) {
         t.click(t.form().cmd_shuf);
         EXPECT_TRUE(t.form().lbl_shuf.visible());
     }},
    {"Repeating",
     [](OpeningPlays& t) {
         t.click(t.form().Command1);
         t.click(t.form().cmd_rep);
         // The second click repeats the stretch until a third one: it runs
         // from the event loop, the open comes between its passes.
         t.window().postInput([&t] { t.window().clickNow(t.form().cmd_rep); });
     }},
    {"WithTheDoorOpen",
     [](OpeningPlays& t) {
         t.click(t.form().Command4);
         EXPECT_TRUE(t.form().lbldoor.visible());
     }},
};

class FromEveryState : public OpeningPlays, public ::testing::WithParamInterface<State> {};

TEST_P(FromEveryState, ASheetOpenedThroughOpenUriPlaysFromItsFirstTrack)
{
    lookAway();
    GetParam().reach(*this);
    auto reply = openUri(secondSheet);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    const QDBusMessage answered = reply.get();
    EXPECT_EQ(answered.type(), QDBusMessage::ReplyMessage) << answered.errorMessage().toStdString();
    expectTheSecondDiscPlaying();
    // The media controls say so too.
    auto read = std::async(std::launch::async, [connection = client] {
        QDBusInterface remote(QString::fromLatin1(Mpris::busName), QString::fromLatin1(Mpris::objectPath),
                              QString::fromLatin1(Mpris::playerInterface), connection);
        return remote.property("Metadata");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const QVariantMap metadata = metadataOf(read.get());
    EXPECT_EQ(metadata.value("xesam:trackNumber"), QVariant(1));
    EXPECT_EQ(metadata.value("mpris:length"), QVariant(qlonglong(20 * second)));
}

TEST_P(FromEveryState, ASecondStartWithASheetPlaysItInThisPlayer)
{
    lookAway();
    GetParam().reach(*this);
    // The repeat's second click runs from the event loop; the start waits
    // for the answer while it repeats.
    EXPECT_EQ(secondStart({QString::fromStdString(secondSheet)}), 0);
    expectTheSecondDiscPlaying();
}

// A repeat would keep this test's thread in its passes: a bad sheet comes
// in the other states.
class FromAStateWithoutARepeat : public OpeningPlays, public ::testing::WithParamInterface<State> {};

TEST_P(FromAStateWithoutARepeat, ABadSheetLeavesEverythingAsItWas)
{
    GetParam().reach(*this);
    const std::vector<std::string> before = shownState(form());
    const std::string mode = ask("status cdaudio mode");
    recorder->clear();
    auto reply = openUri(badSheet);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    const QDBusMessage answered = reply.get();
    EXPECT_EQ(answered.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(answered.errorMessage().toStdString(),
              badSheet + ":1: cannot open \"gone.bin\": No such file or directory");
    EXPECT_EQ(secondStart({QString::fromStdString(badSheet)}), 2);
    EXPECT_EQ(shownState(form()), before);
    EXPECT_EQ(ask("status cdaudio mode"), mode);
    for (const std::string& command : recorder->commands())
        EXPECT_TRUE(command.rfind("status cdaudio", 0) == 0 || command.rfind("play cdaudio from", 0) == 0)
            << "sent: " << command;
}

std::string stateName(const testing::TestParamInfo<State>& info)
{
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(OpeningPlays, FromEveryState, ::testing::ValuesIn(states), stateName);
INSTANTIATE_TEST_SUITE_P(OpeningPlays, FromAStateWithoutARepeat,
                         ::testing::Values(states[0], states[1], states[2], states[3], states[5]), stateName);

TEST_F(OpeningPlays, ASecondBareStartRaisesTheWindowAndEnds)
{
    lookAway();
    window().showMinimized();
    EXPECT_EQ(secondStart({}), 0);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    EXPECT_FALSE(window().isMinimized());
    EXPECT_EQ(form().Label7.caption(), "Total Tracks:   2") << "the disc stays";
}

} // namespace
} // namespace spindl::qt::test
