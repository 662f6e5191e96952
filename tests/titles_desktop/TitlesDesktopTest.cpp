// The titles on the desktop: the window answers while a lookup hangs, and
// the Disc Titles dialog shows, saves and chooses.
#include "app/TitlesDesktop.h"
#include "app/TitlesDialog.h"
#include "drive/CdFormat.h"
#include "qt/QtFixture.h"
#include "titles_desktop/LocalServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace spindl::app {
namespace {

using Reply = test::LocalServer::Reply;

// Takes the URLs the desktop is asked to open, instead of a browser.
class Browser final : public QObject {
    Q_OBJECT

public:
    // In the order of the calls, so a test can check both how many pages were asked for and which.
    std::vector<QUrl> opened;

public slots:
    // QDesktopServices finds this by its name and calls it with the URL, so it must stay a slot
    // called "open" that takes a QUrl.
    void open(const QUrl& url) { opened.push_back(url); }
};

// A disc in the drive, as TitlesDesktop asks for it, and the desktop's
// titles over it with its folders in a fresh place.
class DesktopTitles : public ::testing::Test {
protected:
    // Desktops made within one test share the same folders. That lets a second one show what the
    // first has saved.
    std::unique_ptr<TitlesDesktop> make(const std::string& base, bool network = true)
    {
        TitlesSetup setup;
        setup.network = network;
        setup.musicBrainz = setup.coverArt = base;
        setup.cacheFolder = (folder.path() + "/cache").toStdString();
        setup.ownFolder = (folder.path() + "/discs").toStdString();
        setup.settingsPath = (folder.path() + "/spindl.conf").toStdString();
        // The drive's callbacks read the fixture's members when they are called, so a test can
        // fill in `info` and `sheet` any time before driveCalled(). The toc is passed as a pointer
        // to the member, null when no disc is loaded.
        return std::make_unique<TitlesDesktop>(clock,
                                               TitlesDesktop::Drive{[this] { return loaded ? &toc : nullptr; },
                                                                    [this] { return info; }, [this] { return sheet; },
                                                                    [] { return std::string(); },
                                                                    [] { return titles::DiscKind::cd; }},
                                               setup, [this](const std::string& line) { said.push_back(line); });
    }

    QTemporaryDir folder;
    // Real time, unlike the simulated clock of the lookup tests. Waits here take as long as they
    // say, hence the generous limits.
    SteadyClock clock;
    DiscToc toc = *tocOfLengths({"3:20", "4:00", "4:00"});
    DiscInfo info;
    std::string sheet;
    bool loaded = true;
    std::vector<std::string> said;
};

TEST_F(DesktopTitles, TheWindowAnswersInputWhileTheServerHangs)
{
    test::LocalServer server([](const std::string&) { return Reply{200, "", {}, true}; });
    auto titles = make(server.base());
    qt::test::SilentMci mci;
    // The form gets this wrapper and not `mci` itself, so its own drive commands are what set the
    // lookup going; the test does not call driveCalled().
    AfterEachCall titled(mci, [&titles] { titles->driveCalled(); });
    qt::QtToolkit qtToolkit;
    qt::test::RecordingBoxes toolkit{qtToolkit};
    SequenceRandom random{{0.5}};
    Form1 form{{titled, toolkit, random, clock}};
    qt::QtWindow window{form};
    qtToolkit.setMainWindow(&window);
    form.load();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The server runs on this same thread and reads only while events are processed, which this
    // wait does. From here on a request is known to be open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.seen().size() == 1; }, 10000));

    // The lookup hangs; a click on Play runs its handler at once.
    mci.commands.clear();
    QWidget* play = window.widgetFor(form.Command1);
    // Sent to the native window at the button's place in it, so the click takes Qt's usual way to
    // the widget.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, play->mapTo(&window, play->rect().center()));
    EXPECT_NE(std::find(mci.commands.begin(), mci.commands.end(), "play cdaudio"), mci.commands.end());
    // Still asking afterwards: the click was handled during the hang, not once the lookup had
    // given up.
    EXPECT_EQ(titles->keeper().lookup(), titles::TitleKeeper::Lookup::asking);
}

TEST_F(DesktopTitles, TheDialogShowsWhereEachTitleCameFromAndSavesTheUsersOwn)
{
    info.title = "Low Tide";
    info.performer = "Nina Low";
    // The third track is left without a title, so it has no source to show until the user types
    // one.
    info.tracks = {{"Harbour Lights", "", "", ""}, {"Salt", "", "", ""}, {"", "", "", ""}};
    sheet = "/music/low-tide.cue";
    auto titles = make("http://127.0.0.1:9", false);
    titles->driveCalled();
    TitlesDialog dialog(*titles, nullptr);
    dialog.showAnew();
    const auto field = [&dialog](const char* name) { return dialog.findChild<QLineEdit*>(QString::fromLatin1(name)); };
    ASSERT_TRUE(field("track3"));
    EXPECT_EQ(field("track1")->text(), "Harbour Lights");
    EXPECT_EQ(field("track3")->text(), "");
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("lookUpOnline")->isEnabled()) << "no network at all";
    EXPECT_FALSE(dialog.findChild<QPushButton*>("addDisc")->isVisible());
    std::vector<QString> sources;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == "the sheet") sources.push_back(label->text());
    // Artist, album, track 1 and track 2 make four; the empty track 3 must not claim the sheet as
    // its source.
    EXPECT_EQ(sources.size(), 4u) << "artist, album and two tracks";

    QTest::keyClicks(field("track3"), "The Long Pier");
    // Emptying a field takes back the user's own title rather than saving an empty one.
    field("track2")->clear();
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    // Indexes here count from 0, while track() on the desktop counts from 1: tracks[2] and
    // track(3) are the same track.
    const titles::ShownTitles& shown = titles->keeper().shown();
    EXPECT_EQ(shown.titles.tracks[2].title, "The Long Pier");
    EXPECT_EQ(shown.tracks[2], titles::Source::yours);
    EXPECT_EQ(shown.titles.tracks[1].title, "Salt") << "an emptied field shows the sheet's again";
    EXPECT_EQ(shown.tracks[0], titles::Source::sheet);

    // Kept for the disc: a new desktop over the same folders shows it.
    auto again = make("http://127.0.0.1:9", false);
    again->driveCalled();
    EXPECT_EQ(again->track(3).title, "The Long Pier");
    EXPECT_EQ(again->disc().title, "Low Tide");
    EXPECT_EQ(again->track(4), Titles{}) << "no such track";
}

std::string twoReleases(const std::string& id)
{
    // Gives releases 0b5c1c1e-1111-… and 0b5c1c1e-2222-… with tracks such as "1111 One". No
    // lengths are given, so the disc ID on the medium is what ties them to the disc.
    std::string releases;
    for (const char* which : {"1111", "2222"}) {
        if (!releases.empty()) releases += ",";
        releases += std::string(R"({"id":"0b5c1c1e-)") + which + R"(-4000-8000-000000000001","title":"Release )" +
                    which + R"(","media":[{"position":1,"discs":[{"id":")" + id + R"("}],"tracks":[{"title":")" +
                    which + R"( One"},{"title":")" + which + R"( Two"},{"title":")" + which + R"( Three"}]}]})";
    }
    return R"({"releases":[)" + releases + "]}";
}

TEST_F(DesktopTitles, TheDialogChoosesAmongTheReleasesAndOffersToAddAnUnknownDisc)
{
    // Computed from the fixture's own toc, so the served releases hold the ID the desktop will ask
    // for.
    const std::string id = titles::identify(toc)->musicBrainz;
    bool known = true;
    test::LocalServer server([&](const std::string&) { return known ? Reply{200, twoReleases(id)} : Reply{404}; });
    auto titles = make(server.base());
    titles->driveCalled();
    TitlesDialog dialog(*titles, nullptr);
    dialog.showAnew();
    auto* releases = dialog.findChild<QComboBox*>("releases");
    ASSERT_TRUE(QTest::qWaitFor([&] { return releases->count() == 2; }, 10000));
    auto* first = dialog.findChild<QLineEdit*>("track1");
    EXPECT_EQ(first->text(), "1111 One");
    auto* second = dialog.findChild<QLineEdit*>("track2");
    // Typed at the end of the filled-in text, which gives "1111 Two (typed)".
    QTest::keyClicks(second, " (typed)");

    // Another release fills in what the user has not typed over.
    releases->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it by hand.
    emit releases->activated(1);
    EXPECT_EQ(first->text(), "2222 One");
    EXPECT_EQ(second->text(), "1111 Two (typed)");
    // The choice reaches the keeper at once, without the dialog being accepted.
    EXPECT_EQ(titles->keeper().shown().release, "0b5c1c1e-2222-4000-8000-000000000001");

    // Looked up again, MusicBrainz no longer knows it: the dialog offers to add it.
    known = false;
    // Two requests follow in real time, by disc ID and then by table of contents a second later,
    // and both get a 404 before the button shows.
    dialog.findChild<QPushButton*>("lookUpAgain")->click();
    auto* add = dialog.findChild<QPushButton*>("addDisc");
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->isVisible(); }, 20000));
    Browser browser;
    // The scheme is that of the server's base. The handler is removed right after the click,
    // because `browser` is a local and must not be called once it is gone.
    QDesktopServices::setUrlHandler("http", &browser, "open");
    add->click();
    QDesktopServices::unsetUrlHandler("http");
    ASSERT_EQ(browser.opened.size(), 1u);
    // The page gets the disc ID, the number of tracks and the same toc string as a lookup: first
    // track, last track, lead-out, then the three starts.
    EXPECT_EQ(browser.opened[0].toString().toStdString(),
              server.base() + "/cdtoc/attach?id=" + id + "&tracks=3&toc=1+3+51150+150+15150+33150");
}

} // namespace
} // namespace spindl::app

#include "TitlesDesktopTest.moc"
