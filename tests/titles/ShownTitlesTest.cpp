/*
 * Checks how the titles on show are put together from a disc's own titles, a MusicBrainz release
 * and the user's edits, and how those edits are found, written and read back. The helpers build
 * the inputs, and reading flattens a ShownTitles into lines that carry the source of each field,
 * so one comparison covers both text and origin. The edits run the other way: editsOf reduces what
 * was entered to what differs from the titles shown without it.
 */
#include "titles/ShownTitles.h"

#include <gtest/gtest.h>

namespace spindl::titles {
namespace {

DiscInfo info(std::string album, std::string artist, std::vector<std::string> tracks)
{
    DiscInfo disc{std::move(album), std::move(artist), {}, {}, {}};
    for (std::string& title : tracks) disc.tracks.push_back({std::move(title), {}, {}, {}});
    return disc;
}

Release release(DiscInfo titles)
{
    Release found;
    found.id = "0b5c1c1e-1111-4000-8000-000000000001";
    found.titles = std::move(titles);
    // Sized from found.titles, which must be filled first: the parameter has been moved from by
    // now. Every track gets the same recording id, so tests can tell a filled entry from an empty
    // one but not one track's from another's.
    found.recordings = std::vector<std::string>(found.titles.tracks.size(), "5ec00000-0000-4000-8000-000000000001");
    return found;
}

// What shows, one field a line with its source: compared as a whole.
std::vector<std::string> reading(const ShownTitles& shown)
{
    std::vector<std::string> lines{"album " + shown.titles.title + " (" + std::string(sourceName(shown.album)) + ")",
                                   "artist " + shown.titles.performer + " (" + std::string(sourceName(shown.artist)) +
                                       ")"};
    // The sources and the titles are parallel vectors, so titles.tracks must be at least as long
    // as tracks. A field without text still gives a line, with two spaces before its source, as in
    // "1  (none)".
    for (std::size_t i = 0; i < shown.tracks.size(); ++i)
        lines.push_back(std::to_string(i + 1) + " " + shown.titles.tracks[i].title + " (" +
                        std::string(sourceName(shown.tracks[i])) + ")");
    return lines;
}

TEST(ShownTitlesTest, TheFirstSourceThatNamesTheTracksSuppliesTheTitlesAndTheUsersEditsWinFieldByField)
{
    const DiscInfo sheet = info("Sheet Album", "Sheet Artist", {"Sheet One", "Sheet Two"});
    const DiscInfo albumOnly = info("Sheet Album", "", {"", ""});
    const Release found = release(info("MB Album", "MB Artist", {"MB One", "MB Two"}));
    OwnTitles yours;
    yours.album = "My Album";
    // Keys are track numbers from 1. The disc below has two tracks, so the entry for 7 must be
    // dropped without adding a line.
    yours.tracks = {{2, "My Two"}, {7, "no such track"}};

    // The own titles are the same sheet values in several cases; kind alone decides whether their
    // source reads as the sheet or CD-Text. A null release stands for a disc without a MusicBrainz
    // answer.
    struct Case {
        const char* what;
        DiscInfo own;
        DiscKind kind;
        const Release* release;
        OwnTitles yours;
        std::vector<std::string> expected;
    } const cases[] = {
        {"a sheet that names its tracks wins over MusicBrainz",
         sheet,
         DiscKind::sheet,
         &found,
         {},
         {"album Sheet Album (the sheet)", "artist Sheet Artist (the sheet)", "1 Sheet One (the sheet)",
          "2 Sheet Two (the sheet)"}},
        {"a sheet that names only its album gives way to MusicBrainz, album and all",
         albumOnly,
         DiscKind::sheet,
         &found,
         {},
         {"album MB Album (MusicBrainz)", "artist MB Artist (MusicBrainz)", "1 MB One (MusicBrainz)",
          "2 MB Two (MusicBrainz)"}},
        {"CD-Text, and the user's own album and track 2",
         sheet,
         DiscKind::cd,
         &found,
         yours,
         {"album My Album (your own)", "artist Sheet Artist (CD-Text)", "1 Sheet One (CD-Text)",
          "2 My Two (your own)"}},
        {"MusicBrainz under the user's own",
         DiscInfo{},
         DiscKind::cd,
         &found,
         yours,
         {"album My Album (your own)", "artist MB Artist (MusicBrainz)", "1 MB One (MusicBrainz)",
          "2 My Two (your own)"}},
        {"the album alone when nothing names the tracks",
         albumOnly,
         DiscKind::sheet,
         nullptr,
         {},
         {"album Sheet Album (the sheet)", "artist  (none)", "1  (none)", "2  (none)"}},
        {"nothing at all",
         DiscInfo{},
         DiscKind::builtIn,
         nullptr,
         {},
         {"album  (none)", "artist  (none)", "1  (none)", "2  (none)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reading(showTitles(2, c.own, c.kind, c.release, c.yours)), c.expected);
    }
}

TEST(ShownTitlesTest, MusicBrainzTitlesCarryTheReleaseAndRecordingsAndFitTheDiscsTrackCount)
{
    // A data track after the audio ones: the release names two of three.
    const Release found = release(info("MB Album", "MB Artist", {"MB One", "MB Two"}));
    // The disc's count of three wins over the release's two, so titles and recordings are both
    // padded with an empty entry and stay aligned by track.
    const ShownTitles shown = showTitles(3, DiscInfo{}, DiscKind::cd, &found, {});
    EXPECT_EQ(shown.release, found.id);
    ASSERT_EQ(shown.titles.tracks.size(), 3u);
    EXPECT_EQ(shown.titles.tracks[2].title, "");
    EXPECT_EQ(shown.recordings, (std::vector<std::string>{found.recordings[0], found.recordings[1], ""}));
}

TEST(ShownTitlesTest, OnlyWhatTheUserChangedIsTheirsAndTheFileReadsBack)
{
    // The baseline holds no edits of the user's. Against one that did, an earlier edit entered
    // again would look unchanged and be lost.
    const ShownTitles others =
        showTitles(3, info("Album", "Artist", {"One", "Two", "Three"}), DiscKind::sheet, nullptr, {});
    OwnTitles entered;
    entered.album = "Album";    // as shown: not an edit
    entered.artist = "Someone"; // an edit
    // Track 1 repeats what is shown and track 3 is blank, so neither counts as an edit; only track
    // 2 remains. A blank field thus falls back to the other source instead of hiding its title.
    entered.tracks = {{1, "One"}, {2, "Deux"}, {3, ""}};
    entered.release = "0b5c1c1e-1111-4000-8000-000000000001";
    OwnTitles expected;
    expected.artist = "Someone";
    expected.tracks = {{2, "Deux"}};
    expected.release = entered.release;
    const OwnTitles edits = editsOf(entered, others);
    EXPECT_EQ(edits, expected);
    // The disc's id is written along with the edits, yet reading must return exactly the edits
    // that went in.
    EXPECT_EQ(readOwnTitles(ownTitlesText(edits, "xUp1F2NkfP8s8jaeFn_Av3jNEI4-")), edits);

    // One bad field rejects the whole text, not just that field: a wrong type, a track key that is
    // no number or is as high as 100, a release that is not an id, or a string cut short.
    for (const char* broken :
         {"", "[]", "{\"album\": 3}", "{\"tracks\": {\"x\": \"a\"}}", "{\"tracks\": {\"100\": \"a\"}}",
          "{\"tracks\": [\"a\"]}", "{\"release\": \"../../etc\"}", "{\"album\": \"cut"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(readOwnTitles(broken));
    }
}

} // namespace
} // namespace spindl::titles
