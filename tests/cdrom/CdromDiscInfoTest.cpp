#include "tests/cdrom/CdTextPacks.h"
#include "tests/cdrom/CdromFixture.h"
#include "tests/support/ReadResults.h"

namespace spindl::test {
namespace {

using CdromSpeed = CdromFixture;

TEST_F(CdromSpeed, ANewDiscIsReadAtAQuietSpeedWhereTheDriveLetsItSetOne)
{
    struct Case {
        const char* name;
        bool selectSpeed, streaming;
        std::vector<std::pair<std::int64_t, int>> streamings; // SET STREAMING: last LBA, kB/s
    } const cases[] = {
        {"CDROM_SELECT_SPEED", true, true, {}},
        {"SET STREAMING instead", false, true, {{1499, 4 * 176}}},
        {"no speed control at all", false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedCdrom cdrom;
        cdrom.drive.selectSpeed = c.selectSpeed;
        cdrom.drive.streaming = c.streaming;
        LinuxCdrom& source = cdrom.loaded();
        EXPECT_EQ(cdrom.drive.speeds, std::vector<int>{LinuxCdrom::playbackSpeed});
        EXPECT_EQ(cdrom.drive.streamings, c.streamings);
        auto out = sectors(10);
        EXPECT_EQ(source.read(0, 10, out), allRead); // it plays, whatever its speed
        EXPECT_EQ(heard(out), expectedHeard(0, 10));

        // The same disc seen again keeps its speed; another disc is set again.
        cdrom.drive.changeDisc(mixedDisc());
        ASSERT_EQ(source.tray(), TrayState::loaded);
        EXPECT_EQ(cdrom.drive.speeds.size(), 1u);
        cdrom.drive.changeDisc(FakeDisc::audio({4000}));
        ASSERT_EQ(source.tray(), TrayState::loaded);
        EXPECT_EQ(cdrom.drive.speeds.size(), 2u);
    }
}

using CdromTitles = CdromFixture;

TEST_F(CdromTitles, ComeFromTheCdTextInTheOrderOfTheTable)
{
    // Numbered from 3 on the disc; its CD-Text names tracks 3 to 5, the
    // pack that holds the title of track 4 (a whole pack of it) spoiled.
    FakeDisc disc = FakeDisc::audio({300, 300, 300});
    disc.firstTrack = 3;
    PackWriter packs;
    packs.strings(0x80, {"Album", "", "", "Thi", "Fourth song", "Fifth"});
    packs.strings(0x81, {"Band", "", "", "Singer"});
    packs.strings(0x8E, {"0123456789012", "", "", "", "", "USABC1234567"});
    packs.sizeInformation(0, 0x00);
    packs.spoil(1);
    disc.cdText = packs.bytes;

    struct Case {
        const char* name;
        std::string mcn;
        std::string catalogue;
    } const cases[] = {
        {"catalogue from the CD-Text", "", "0123456789012"},
        {"the disc's own catalogue number wins", "5555555555555", "5555555555555"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        disc.catalogue = c.mcn;
        drive.changeDisc(disc);
        ASSERT_EQ(source().tray(), TrayState::loaded);
        const DiscInfo titles = source().info();
        EXPECT_EQ(titles.title, "Album");
        EXPECT_EQ(titles.performer, "Band");
        EXPECT_EQ(titles.catalog, c.catalogue);
        EXPECT_EQ(titles.tracks, (std::vector<TrackInfo>{
                                     {"Thi", "Singer", "", ""}, {"", "", "", ""}, {"Fifth", "", "", "USABC1234567"}}));
    }
}

TEST_F(CdromTitles, ADiscWithoutCdTextHasEmptyTitlesAndNoDiscNone)
{
    drive.disc->catalogue = "0000000000017";
    EXPECT_EQ(loaded().info().title, "");
    EXPECT_EQ(source().info().catalog, "0000000000017");
    EXPECT_EQ(source().info().tracks.size(), 3u);

    drive.status = CdromDriveStatus::trayOpen;
    ASSERT_EQ(source().tray(), TrayState::open);
    EXPECT_EQ(source().info(), DiscInfo{});
}

// With udev's events.
struct CdromEvents : CdromFixture {
    CdromEvents() { system.udev = true; }
};

TEST_F(CdromEvents, ALoadedTrayIsAnsweredWithoutAskingTheDriveUntilAnEventComes)
{
    const DiscToc* first = loaded().toc();
    ASSERT_TRUE(first);
    const int queries = drive.statusQueries;
    // A disc swapped behind the player's back is not seen without an event.
    drive.changeDisc(FakeDisc::audio({1000, 2000, 3000}));
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(source().tray(), TrayState::loaded);
        ASSERT_EQ(source().toc(), first);
    }
    EXPECT_EQ(drive.statusQueries, queries);

    system.sendEvent("/dev/sr0", CdromEvent::mediaChanged);
    EXPECT_EQ(source().tray(), TrayState::loaded);
    ASSERT_TRUE(source().toc());
    EXPECT_EQ(source().toc()->leadOut(), 6000);
    EXPECT_EQ(drive.statusQueries, queries + 1);
    EXPECT_EQ(source().tray(), TrayState::loaded);
    EXPECT_EQ(drive.statusQueries, queries + 1);

    // An event for another drive changes nothing here.
    system.sendEvent("/dev/sr1", CdromEvent::mediaChanged);
    EXPECT_EQ(source().tray(), TrayState::loaded);
    EXPECT_EQ(drive.statusQueries, queries + 1);
}

TEST_F(CdromEvents, TheEjectButtonOpensTheTray)
{
    ASSERT_TRUE(loaded().toc());
    system.sendEvent("/dev/sr0", CdromEvent::ejectRequest);
    EXPECT_EQ(source().tray(), TrayState::settling);
    EXPECT_FALSE(source().toc());
    ASSERT_FALSE(drive.scsiCommands.empty());
    EXPECT_EQ(drive.scsiCommands.back(), (std::vector<std::uint8_t>{0x1B, 0x01, 0, 0, 0x02, 0}));
    // Open, then closed by hand with no disc: no event tells of that, so a
    // tray that is not loaded is asked each time.
    EXPECT_EQ(source().tray(), TrayState::open);
    drive.disc.reset();
    drive.status = CdromDriveStatus::noDisc;
    EXPECT_EQ(source().tray(), TrayState::empty);
    drive.changeDisc(mixedDisc());
    EXPECT_EQ(source().tray(), TrayState::loaded);
}

TEST_F(CdromEvents, AReadThatLosesTheDiscHasTheTrayAsked)
{
    ASSERT_TRUE(loaded().toc());
    drive.status = CdromDriveStatus::trayOpen; // no event: a drive that sends none for this
    auto out = sectors(8);
    EXPECT_EQ(source().read(0, 8, out), gone);
    EXPECT_EQ(source().tray(), TrayState::open);
}

TEST_F(CdromEvents, TheWatchEndsWithTheSource)
{
    std::string error;
    auto other = openCdromDrive(system, "/dev/sr0", clock, error);
    ASSERT_TRUE(other);
    EXPECT_EQ(system.watches(), 1);
    other.reset();
    EXPECT_EQ(system.watches(), 0);
}

} // namespace
} // namespace spindl::test
