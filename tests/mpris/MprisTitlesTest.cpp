// Titles that come after the disc (a lookup that answers, the user naming
// the disc) reach the desktop as a change of Metadata.
#include "MprisFixture.h"

namespace spindl::qt::test {
namespace {

TEST_F(MprisOnTheBus, TitlesThatComeLaterAreAnnouncedWithTheirCover)
{
    call(player, "Play");
    ASSERT_TRUE(waitFor([&] { return watched.playback().mode == PlaybackWatcher::Mode::playing; }));
    ASSERT_TRUE(waitFor([&] { return watched.playback().trackLengthMicroseconds > 0; }));
    settle();
    EXPECT_EQ(metadataOf(property(player, "Metadata")).value("xesam:title"), QVariant("Track 1"));
    announcements.received.clear();

    titles.discTitles = {"Low Tide", "Nina Low & The Quiet", ""};
    titles.trackTitles = {{"Harbour Lights", "", ""}};
    titles.cover = "/home/user/.cache/spindl/covers/front-500.jpg";
    mpris.titlesChanged();
    ASSERT_TRUE(waitFor([&] { return lastAnnounced(announcements, "Metadata").isValid(); }));
    const QVariantMap metadata = metadataOf(lastAnnounced(announcements, "Metadata"));
    EXPECT_EQ(metadata.value("xesam:title"), QVariant("Harbour Lights"));
    EXPECT_EQ(metadata.value("xesam:album"), QVariant("Low Tide"));
    EXPECT_EQ(metadata.value("xesam:artist"), QVariant(QStringList{"Nina Low & The Quiet"}));
    EXPECT_EQ(metadata.value("mpris:artUrl"), QVariant("file:///home/user/.cache/spindl/covers/front-500.jpg"));

    // Nothing new: nothing announced.
    const std::size_t announced = announcements.received.size();
    mpris.titlesChanged();
    settle();
    EXPECT_EQ(announcements.received.size(), announced);
}

} // namespace
} // namespace spindl::qt::test
