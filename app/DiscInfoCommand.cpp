/*
 * Opens a source, waits for its disc, has its titles looked up and prints the result as text.
 * TitlesDesktop does the lookup, fed through small functions that read this command's local
 * variables; a bounded event loop then lets the answer arrive. Messages go through say(), the
 * results through line().
 */
#include "app/DiscInfoCommand.h"

#include "app/CoverLookup.h"
#include "app/DriveChoice.h"
#include "app/Say.h"
#include "app/SourceChoice.h"
#include "app/TitlesDesktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>

namespace spindl::app {

namespace {

// A drive spins a disc up, a changer's door settles: the disc, once it has.
const DiscToc* settledToc(DiscSource& source, Clock& clock)
{
    // At most 300 waits of 100 ms, about 30 s by the clock given. A tray still settling then is
    // not loaded, and so counts as no disc.
    for (int tries = 0; tries < 300 && source.tray() == TrayState::settling; ++tries) clock.sleepFor(Milliseconds(100));
    return source.tray() == TrayState::loaded ? source.toc() : nullptr;
}

void line(const std::string& key, const std::string& value)
{
    std::printf("%s: %s\n", key.c_str(), value.c_str());
}

std::string sourceLine(const titles::ShownTitles& shown)
{
    using titles::Source;
    std::string text(titles::sourceName(shown.source));
    if (shown.source == Source::musicBrainz) text += " release " + shown.release;
    // Collects the fields whose source is the user. With the album and the second track their own,
    // the line ends in "; your own: album, track 2"; track numbers start at 1 while the index
    // starts at 0.
    std::string yours;
    const auto mine = [&yours](Source source, const std::string& field) {
        if (source == Source::yours) yours += (yours.empty() ? "" : ", ") + field;
    };
    mine(shown.album, "album");
    mine(shown.artist, "artist");
    for (std::size_t i = 0; i < shown.tracks.size(); ++i) mine(shown.tracks[i], "track " + std::to_string(i + 1));
    if (!yours.empty()) text += "; your own: " + yours;
    return text;
}

} // namespace

int printDiscInfo(int argc, char** argv, const std::string& named)
{
    SteadyClock clock;
    std::string error;
    auto choice = readSourceChoice(named, error);
    // Only an automatic choice takes the remembered drive; a source given by name is left as it
    // is.
    if (choice && choice->kind == SourceChoice::Kind::automatic) choice->drive = chosenDrive();
    auto opened = choice ? openSource(*choice, clock, error) : std::nullopt;
    if (!opened) {
        say(error);
        return 2;
    }
    for (const std::string& warning : opened->warnings) say(warning);
    const DiscToc* read = settledToc(*opened->source, clock);
    const auto toc = read != nullptr ? readableToc(*read) : std::nullopt;
    if (!toc) {
        say("there is no audio disc in '" + named + "'");
        return 1;
    }

    QCoreApplication application(argc, argv);
    DiscSource& source = *opened->source;
    // The map is keyed by the address of the source's own table of contents, so `read` is the key;
    // the address of the local `toc` would find nothing.
    const auto image = opened->imagePaths.find(read);
    const std::string imagePath = image != opened->imagePaths.end() ? image->second : std::string();
    const std::string cover = imagePath.empty() ? std::string() : findCover(imagePath);
    const auto kind = opened->changer != nullptr ? titles::DiscKind::builtIn : titles::DiscKind::cd;
    // Its functions refer to the locals above, which must therefore be declared first and outlive
    // it.
    TitlesDesktop titles(clock,
                         {[&toc] { return &*toc; }, [&source] { return source.info(); },
                          [&imagePath] { return imagePath; }, [&cover] { return cover; }, [kind] { return kind; }},
                         titlesSetupFromEnvironment(), say);
    titles.driveCalled();
    const titles::TitleKeeper& keeper = titles.keeper();
    const QDeadlineTimer patience(60000);
    while (keeper.lookup() == titles::TitleKeeper::Lookup::asking && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    // Running out of time is not a failure: the titles known so far are still printed and the
    // status stays 0.
    if (keeper.lookup() == titles::TitleKeeper::Lookup::asking) say("no answer from MusicBrainz within a minute");

    const titles::DiscIdentity& identity = *keeper.identity();
    line("musicbrainz-disc-id", identity.musicBrainz);
    line("cddb-disc-id", identity.cddb);
    line("toc", titles::tocText(identity.addresses));
    const titles::ShownTitles& shown = keeper.shown();
    line("album", shown.titles.title);
    line("artist", shown.titles.performer);
    for (std::size_t i = 0; i < shown.titles.tracks.size(); ++i)
        line("track " + std::to_string(i + 1), shown.titles.tracks[i].title);
    line("source", sourceLine(shown));
    return 0;
}

} // namespace spindl::app
