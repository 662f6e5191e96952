/*
 * Joins the title keeper to the drive, the web lookups, a timer and the settings file. After each
 * call to the drive, driveCalled() compares the disc's table with the last one and passes a
 * changed disc to the keeper, which holds the titles that disc(), track() and coverPath() read.
 * With the network off, the web service and the lookup are both null and the keeper works without
 * them.
 */
#include "app/TitlesDesktop.h"

#include "app/Version.h"
#include "drive/disc/SoundFolder.h"

#include <algorithm>
#include <cstdlib>

namespace spindl::app {

namespace {

constexpr const char* lookupSetting = "lookup-online";

std::string environment(const char* name, const char* otherwise)
{
    const char* value = std::getenv(name);
    // An empty variable counts as unset. Trailing slashes go so that paths can be appended to a
    // base address: "base//" becomes "base".
    std::string text = value != nullptr && *value != '\0' ? value : otherwise;
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

titles::WebService::Options webOptions(const TitlesSetup& setup)
{
    titles::WebService::Options options;
    options.userAgent = lookupUserAgent();
    options.cacheDirectory = setup.cacheFolder;
    return options;
}

} // namespace

std::string lookupUserAgent()
{
    return "SPINDL/" SPINDL_PRODUCT_VERSION " ( spindl@example.org )";
}

TitlesSetup titlesSetupFromEnvironment()
{
    TitlesSetup setup;
    setup.network = environment("SPINDL_LOOKUP", "on") != "off";
    setup.musicBrainz = environment("SPINDL_MUSICBRAINZ_URL", "https://musicbrainz.org");
    setup.coverArt = environment("SPINDL_COVERART_URL", "https://coverartarchive.org");
    setup.cacheFolder = cacheFolder();
    setup.ownFolder = dataFolder() + "/discs";
    setup.settingsPath = settingsFile();
    return setup;
}

// Members are built in the order the class declares them, and this relies on it: the web service
// uses the client and clock, the lookup uses the web service, and the keeper uses the lookup.
TitlesDesktop::TitlesDesktop(Clock& clock, Drive drive, const TitlesSetup& setup,
                             std::function<void(const std::string&)> say)
    : clock_(clock),
      drive_(std::move(drive)),
      musicBrainz_(setup.musicBrainz),
      settings_(setup.settingsPath),
      web_(setup.network ? std::make_unique<titles::WebService>(
                               client_, clock_, [this](Milliseconds at) { wakeAt(at); }, webOptions(setup))
                         : nullptr),
      lookup_(web_ ? std::make_unique<titles::MusicBrainzLookup>(
                         *web_, titles::MusicBrainzLookup::Bases{setup.musicBrainz, setup.coverArt})
                   : nullptr),
      keeper_(lookup_.get(), {setup.ownFolder, setup.network && onlineSetting(), say})
{
    if (!settings_.complaint().empty() && say) say(settings_.complaint());
    wake_.setSingleShot(true);
    // `web_` is not null here, as only the web service's own callback starts the timer.
    QObject::connect(&wake_, &QTimer::timeout, [this] { web_->wake(); });
}

void TitlesDesktop::wakeAt(Milliseconds at)
{
    // A timer of its own: nothing polls while the lookups wait.
    const auto wait = std::clamp<Milliseconds::rep>((at - clock_.now()).count(), 0, 24 * 60 * 60 * 1000);
    // A time already past gives 0 and fires on the next turn of the event loop. The cap of one
    // day, 86400000 ms, keeps the value within an int.
    wake_.start(static_cast<int>(wait));
}

void TitlesDesktop::driveCalled()
{
    const DiscToc* toc = drive_.toc ? drive_.toc() : nullptr;
    // Nothing is done when the table equals the last one, or when there was no disc and still is
    // none. `seenOnce_` lets the very first call through, so that an empty drive is reported too.
    if (seenOnce_ && (toc != nullptr ? seen_ && *seen_ == *toc : !seen_)) return;
    seenOnce_ = true;
    seen_ = toc != nullptr ? std::optional<DiscToc>(*toc) : std::nullopt;
    if (toc == nullptr) {
        keeper_.load(std::nullopt);
        return;
    }
    titles::LoadedDisc disc;
    disc.toc = *toc;
    disc.info = drive_.info ? drive_.info() : DiscInfo{};
    const std::string image = drive_.image ? drive_.image() : std::string();
    const titles::DiscKind withoutImage = drive_.withoutImage ? drive_.withoutImage() : titles::DiscKind::cd;
    disc.kind = image.empty() ? withoutImage : isSheetName(image) ? titles::DiscKind::sheet : titles::DiscKind::tagged;
    disc.coverBeside = !image.empty() && drive_.coverBeside && !drive_.coverBeside().empty();
    keeper_.load(std::move(disc));
}

bool TitlesDesktop::onlineSetting() const
{
    return settings_.flag(lookupSetting, true);
}

bool TitlesDesktop::setLookingUp(bool on, std::string& error)
{
    const bool kept = settings_.set(lookupSetting, on ? "true" : "false", error);
    // The choice takes effect for this run even when it could not be written.
    keeper_.setLookingUp(on && networkAllowed());
    return kept;
}

Titles TitlesDesktop::disc()
{
    const DiscInfo& shown = keeper_.shown().titles;
    return {shown.title, shown.performer, shown.songwriter};
}

Titles TitlesDesktop::track(int number)
{
    const auto& tracks = keeper_.shown().titles.tracks;
    // Track numbers start at 1: track 1 reads index 0. Numbers outside the list give empty titles.
    if (number < 1 || static_cast<std::size_t>(number) > tracks.size()) return {};
    const TrackInfo& track = tracks[static_cast<std::size_t>(number) - 1];
    return {track.title, track.performer, track.songwriter};
}

std::string TitlesDesktop::coverPath()
{
    // A picture beside the image goes before the cover the keeper has.
    const std::string beside = drive_.coverBeside ? drive_.coverBeside() : std::string();
    return beside.empty() ? keeper_.cover() : beside;
}

} // namespace spindl::app
