/*
 * Drives the source against a simulated drive and checks what tray() and toc() say. Each test sets
 * the drive's status, swaps its disc or turns off a capability, then asks tray(), which is where
 * the source looks at the drive again, and after it toc(). The counters in the drive show how
 * often the table of contents was really read, so the tests pin down the caching as well as the
 * answers.
 */
#include "tests/cdrom/CdromFixture.h"

#include <cerrno>

namespace spindl::test {
namespace {

using CdromTray = CdromFixture;

TEST_F(CdromTray, FollowsTheDriveStatus)
{
    // When the status call fails, the fake returns before it writes the status, so the discOk in
    // the last row never reaches the source. With noInfo the fake still lets the disc be read, and
    // reading it is what makes the tray loaded.
    struct Case {
        const char* name;
        CdromDriveStatus status;
        int statusError;
        TrayState expected;
    } const cases[] = {
        {"disc ok", CdromDriveStatus::discOk, 0, TrayState::loaded},
        {"tray open", CdromDriveStatus::trayOpen, 0, TrayState::open},
        {"not ready", CdromDriveStatus::notReady, 0, TrayState::settling},
        {"no disc", CdromDriveStatus::noDisc, 0, TrayState::empty},
        {"driver cannot tell, disc reads", CdromDriveStatus::noInfo, 0, TrayState::loaded},
        {"status fails", CdromDriveStatus::discOk, EIO, TrayState::empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drive.status = c.status;
        drive.statusError = c.statusError;
        EXPECT_EQ(source().tray(), c.expected);
        EXPECT_EQ(source().toc() != nullptr, c.expected == TrayState::loaded);
    }
}

TEST_F(CdromTray, ReadsTheTableOfContentsInLbaForm)
{
    FakeDisc offset; // numbered from 3, starting past LBA 0
    offset.firstTrack = 3;
    offset.tracks = {{182}, {482}};
    // Starts are given relative to the first track: 482 - 182 = 300. The last track runs to the
    // lead-out: 900 - 482 = 418 sectors.
    offset.leadOut = 900;
    FakeDisc emphasised = mixedDisc();
    emphasised.tracks[1].preEmphasis = true;

    // The expected tracks adjoin, also across sessions: 20000 + 30000 = 50000, where the data
    // track begins. The laterSession of 2 matches that track's index, counted from 0.
    struct Case {
        const char* name;
        FakeDisc disc;
        std::vector<TocTrack> expected;
        std::int64_t firstAddress = 0;
        std::size_t laterSession = 0;
    } const cases[] = {
        {"audio and data", mixedDisc(), {{0, 300, true}, {300, 200, true}, {500, 1000, false}}},
        {"first track past LBA 0", offset, {{0, 300, true}, {300, 418, true}}, 182},
        {"data only", FakeDisc::audio({}, 4000), {{0, 4000, false}}},
        {"audio session, data session",
         cdExtraDisc(),
         {{0, 20000, true}, {20000, 30000, true}, {50000, 21400, false}},
         0,
         2},
        {"a pre-emphasised track", emphasised, {{0, 300, true, false}, {300, 200, true, true}, {500, 1000, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drive.changeDisc(c.disc);
        ASSERT_EQ(source().tray(), TrayState::loaded);
        ASSERT_TRUE(source().toc());
        EXPECT_EQ(source().toc()->tracks, c.expected);
        EXPECT_EQ(source().toc()->firstAddress, c.firstAddress);
        EXPECT_EQ(source().toc()->laterSession, c.laterSession);
    }
}

TEST_F(CdromTray, ADiscWithoutAUsableTableOfContentsIsAnEmptyTray)
{
    // The third track starts at 50, before the second at 100.
    FakeDisc backwards = mixedDisc();
    backwards.tracks[1].lba = 100;
    backwards.tracks[2].lba = 50;
    FakeDisc pastLeadOut = mixedDisc();
    // The last track starts at 500, so a lead-out at 400 would give it a negative length.
    pastLeadOut.leadOut = 400;
    FakeDisc numberedFrom0 = mixedDisc();
    numberedFrom0.firstTrack = 0;
    // Numbered from 1, the last track would be 100, but a CD's track numbers end at 99.
    FakeDisc hundredTracks = FakeDisc::audio(std::vector<std::int64_t>(100, 75));

    struct Case {
        const char* name;
        FakeDisc disc;
    } const cases[] = {
        {"blank", FakeDisc{}},
        {"tracks out of order", backwards},
        {"lead-out before the last track's end", pastLeadOut},
        {"track 0", numberedFrom0},
        {"100 tracks", hundredTracks},
    };
    // changeDisc() sets the status to discOk for each of these, so the empty tray comes from the
    // table of contents alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drive.changeDisc(c.disc);
        EXPECT_EQ(source().tray(), TrayState::empty);
        EXPECT_FALSE(source().toc());
    }
}

TEST_F(CdromTray, ReadsTheTableOfContentsOnceForADisc)
{
    for (int i = 0; i < 5; ++i) ASSERT_EQ(source().tray(), TrayState::loaded);
    // Later polls are served from the table already held, as no change is reported between them.
    EXPECT_EQ(drive.tocHeaderReads, 1);
}

TEST_F(CdromTray, NoticesADiscChangedWhileStopped)
{
    const DiscToc* first = loaded().toc();
    ASSERT_TRUE(first);

    // The drive reports a change, but it is the same disc: the table stays.
    drive.changeDisc(mixedDisc());
    EXPECT_EQ(source().tray(), TrayState::loaded);
    // Compares addresses, not contents: the header was read again, yet the same object must stay
    // in place.
    EXPECT_EQ(source().toc(), first);
    EXPECT_EQ(drive.tocHeaderReads, 2);

    // Another disc, swapped without the tray being seen open.
    drive.changeDisc(FakeDisc::audio({1000, 2000, 3000}));
    EXPECT_EQ(source().tray(), TrayState::loaded);
    ASSERT_TRUE(source().toc());
    EXPECT_EQ(source().toc()->tracks.size(), 3u);
    EXPECT_EQ(source().toc()->leadOut(), 6000);
}

TEST_F(CdromTray, ADriveThatCannotTellOfChangesRereadsWhenItSeesTheDiscAgain)
{
    // The fake now answers mediaChanged() with ENOSYS, so the open tray is the only hint of
    // another disc.
    drive.capabilities.mediaChanged = false;
    ASSERT_TRUE(loaded().toc());

    drive.status = CdromDriveStatus::trayOpen;
    EXPECT_EQ(source().tray(), TrayState::open);
    EXPECT_FALSE(source().toc());

    // Assigned directly instead of through changeDisc(), so no change is flagged.
    drive.disc = FakeDisc::audio({4500});
    drive.status = CdromDriveStatus::discOk;
    EXPECT_EQ(source().tray(), TrayState::loaded);
    ASSERT_TRUE(source().toc());
    EXPECT_EQ(source().toc()->tracks, (std::vector<TocTrack>{{0, 4500, true}}));
}

} // namespace
} // namespace spindl::test
