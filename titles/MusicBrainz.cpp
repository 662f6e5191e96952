/*
 * Looks up a disc's releases and a release's front cover at MusicBrainz and reads the JSON that
 * comes back. A lookup asks by disc ID first and, if that is not found, by the table of contents;
 * either answer goes through readReleases, which keeps the releases with a medium that fits the
 * disc. The requests go through a WebService under a cache name, and what the reading shows is
 * reported back to that cache. The disc lookup and the cover each have one ticket, so a new
 * request replaces the one before it of its kind. The JSON helpers treat a missing or wrongly
 * typed value as empty, so one odd field does not end the reading.
 */
#include "titles/MusicBrainz.h"

#include "platform/CdTime.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace spindl::titles {

namespace {

using Json = nlohmann::json;

// Holds neither '?' nor '&' in front, because one URL below adds it as the whole query and the
// other after a toc parameter.
constexpr const char* includes = "inc=recordings+artist-credits&fmt=json";
// A medium's track may be this much longer or shorter than the disc's.
constexpr std::int64_t lengthTolerance = 3000; // ms

// Gives a null value for a missing key or a non-object, so calls can be nested without checks
// between them. The result refers into `object`, which must outlive it.
const Json& member(const Json& object, const char* key)
{
    // Static because a reference to it is returned.
    static const Json none;
    if (!object.is_object()) return none;
    const auto found = object.find(key);
    return found != object.end() ? *found : none;
}

std::string text(const Json& object, const char* key)
{
    const Json& value = member(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Anything but an array counts as an empty one, so loops over the result simply do not run.
const Json& list(const Json& object, const char* key)
{
    static const Json empty = Json::array();
    const Json& value = member(object, key);
    return value.is_array() ? value : empty;
}

std::optional<std::int64_t> number(const Json& object, const char* key)
{
    const Json& value = member(object, key);
    if (value.is_number_integer()) return value.get<std::int64_t>();
    // A fraction is cut off: 215000.9 becomes 215000.
    if (value.is_number_float()) return static_cast<std::int64_t>(value.get<double>());
    return std::nullopt;
}

// "Nina Low" + " & " + "The Quiet" + "".
std::string credited(const Json& object)
{
    std::string names;
    for (const Json& credit : list(object, "artist-credit")) {
        std::string name = text(credit, "name");
        // A credit without a name of its own falls back to the name of the artist it points to.
        if (name.empty()) name = text(member(credit, "artist"), "name");
        names += name + text(credit, "joinphrase");
    }
    return names;
}

// The track's own length goes before that of its recording, which is used only if the track has
// none.
std::optional<std::int64_t> trackLength(const Json& track)
{
    if (auto length = number(track, "length")) return length;
    return number(member(track, "recording"), "length");
}

bool holdsDisc(const Json& medium, const DiscIdentity& disc)
{
    for (const Json& entry : list(medium, "discs"))
        if (text(entry, "id") == disc.musicBrainz) return true;
    return false;
}

bool matchesLengths(const Json& medium, const DiscIdentity& disc)
{
    const Json& tracks = list(medium, "tracks");
    const std::vector<std::int64_t> sectors = disc.addresses.lengths();
    // Equal counts also keep the index into `tracks` within range below.
    if (tracks.size() != sectors.size()) return false;
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        const auto length = trackLength(tracks[i]);
        // 15000 sectors are 200000 ms, so a track of 203000 ms still matches and one of 203001
        // does not. A track of unknown length rules the medium out. Multiplying before dividing
        // keeps the milliseconds.
        if (!length || std::llabs(*length - sectors[i] * 1000 / cd::framesPerSecond) > lengthTolerance) return false;
    }
    return true;
}

std::optional<Release> readRelease(const Json& release, const DiscIdentity& disc)
{
    const Json& media = list(release, "media");
    const Json* chosen = nullptr;
    // The disc ID is tried on every medium before any lengths are compared, so an exact match on a
    // later medium wins over a similar length on an earlier one. In each pass the first match
    // stays.
    for (const Json& medium : media)
        if (!chosen && holdsDisc(medium, disc)) chosen = &medium;
    for (const Json& medium : media)
        if (!chosen && matchesLengths(medium, disc)) chosen = &medium;
    const std::string id = text(release, "id");
    if (!chosen || !isMbid(id)) return std::nullopt;

    Release found;
    found.id = id;
    found.title = text(release, "title");
    found.artist = credited(release);
    found.date = text(release, "date");
    found.country = text(release, "country");
    found.format = text(*chosen, "format");
    // A medium without a position counts as the first.
    found.medium = static_cast<int>(number(*chosen, "position").value_or(1));
    found.media = static_cast<int>(media.size());
    const Json& front = member(member(release, "cover-art-archive"), "front");
    // The type is tested first because get<bool>() throws on a value that is not a boolean.
    found.front = front.is_boolean() && front.get<bool>();
    found.titles.title = found.title;
    found.titles.performer = found.artist;
    const Json& tracks = list(*chosen, "tracks");
    // The disc's track count sets the size, not the medium's: `tracks` and `recordings` get one
    // entry for each disc track, blank where the medium lists none, so that an index means the
    // same track in both.
    const std::size_t count = disc.addresses.offsets.size();
    for (std::size_t i = 0; i < count; ++i) {
        TrackInfo track;
        std::string recording;
        if (i < tracks.size()) {
            track.title = text(tracks[i], "title");
            track.performer = credited(tracks[i]);
            if (track.performer.empty()) track.performer = credited(member(tracks[i], "recording"));
            recording = text(member(tracks[i], "recording"), "id");
            // A malformed ID becomes an empty string and keeps its place in the list.
            if (!isMbid(recording)) recording.clear();
        }
        found.titles.tracks.push_back(std::move(track));
        found.recordings.push_back(std::move(recording));
    }
    return found;
}

} // namespace

// With every part present: "Night — Nina Low (2001, GB, CD 1/2)". Empty parts are left out along
// with their separators, and the medium number appears only if the release has more than one.
std::string Release::description() const
{
    std::string line = title.empty() ? std::string("(untitled)") : title;
    if (!artist.empty()) line += " \xE2\x80\x94 " + artist; // an em dash
    std::string details = date;
    for (const std::string& part : {country, format}) {
        if (part.empty()) continue;
        details += (details.empty() ? "" : ", ") + part;
    }
    if (media > 1) details += (details.empty() ? "" : " ") + std::to_string(medium) + "/" + std::to_string(media);
    if (!details.empty()) line += " (" + details + ")";
    return line;
}

std::string discIdUrl(const std::string& base, const DiscIdentity& disc)
{
    return base + "/ws/2/discid/" + disc.musicBrainz + "?" + includes;
}

// The "-" stands where the disc ID would go, so the service has only the table to match by.
std::string tocLookupUrl(const std::string& base, const DiscIdentity& disc)
{
    return base + "/ws/2/discid/-?toc=" + tocText(disc.addresses, '+') + "&" + includes;
}

std::string frontCoverUrl(const std::string& base, const std::string& release)
{
    return base + "/release/" + release + "/front-500";
}

std::string attachUrl(const std::string& base, const DiscIdentity& disc)
{
    return base + "/cdtoc/attach?id=" + disc.musicBrainz + "&tracks=" + std::to_string(disc.addresses.offsets.size()) +
           "&toc=" + tocText(disc.addresses, '+');
}

// Accepts 36 characters with dashes after the 8th, 12th, 16th and 20th hex digit; upper-case
// digits are refused.
bool isMbid(std::string_view text)
{
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::optional<std::vector<Release>> readReleases(std::string_view json, const DiscIdentity& disc)
{
    // With exceptions turned off, text that does not parse gives a discarded value, which is not
    // an object. The caller thus gets nothing for an unreadable answer and an empty list for a
    // readable one in which no release fits.
    const Json answer = Json::parse(json, nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    std::vector<Release> releases;
    for (const Json& release : list(answer, "releases"))
        if (auto found = readRelease(release, disc)) releases.push_back(std::move(*found));
    return releases;
}

MusicBrainzLookup::MusicBrainzLookup(WebService& web, Bases bases) : web_(web), bases_(std::move(bases)) {}

MusicBrainzLookup::~MusicBrainzLookup()
{
    // The callbacks hold `this`, so requests still under way are cancelled before the object goes.
    cancel();
}

void MusicBrainzLookup::cancel()
{
    web_.cancel(discTicket_);
    web_.cancel(coverTicket_);
    // Zero stands for no request under way.
    discTicket_ = coverTicket_ = 0;
}

namespace {

using Outcome = WebService::Answer::Outcome;

// What an answer that came holds for the disc: its releases, or why not.
MusicBrainzLookup::Found readFound(const WebService::Answer& answer, const DiscIdentity& disc)
{
    auto releases = readReleases(answer.body, disc);
    if (!releases) return {Outcome::failed, {}, "MusicBrainz's answer does not read as JSON"};
    if (releases->empty()) return {Outcome::notFound, {}, {}};
    return {Outcome::found, std::move(*releases), {}};
}

} // namespace

// The cache name still holds the answer as it came, so an unreadable one is dropped and one with
// no fitting release is marked as not found; a good one is left as it is.
void MusicBrainzLookup::keepAsRead(const Found& found, const std::string& cacheName)
{
    if (found.outcome == Outcome::failed) web_.forget(cacheName);
    if (found.outcome == Outcome::notFound) web_.keepAsNotFound(cacheName);
}

// Only a not-found answer leads on to the search by table. A failure ends the lookup, and so does
// an answer that came but holds no fitting release.
void MusicBrainzLookup::lookUp(const DiscIdentity& disc, bool refresh, std::function<void(Found)> done)
{
    web_.cancel(discTicket_);
    const std::string cacheName = "musicbrainz/" + disc.musicBrainz + ".json";
    // The callback keeps copies of the disc and the cache name, since the caller's disc may be
    // gone when the answer arrives.
    discTicket_ = web_.get({discIdUrl(bases_.musicBrainz, disc), cacheName, refresh},
                           [this, disc, refresh, cacheName, done = std::move(done)](const WebService::Answer& answer) {
                               // Cleared before `done` runs, so that a lookup started from inside
                               // `done` keeps its own ticket.
                               discTicket_ = 0;
                               if (answer.outcome == Outcome::notFound) return byToc(disc, refresh, done);
                               if (answer.outcome == Outcome::failed) return done({Outcome::failed, {}, answer.why});
                               Found found = readFound(answer, disc);
                               keepAsRead(found, cacheName);
                               done(std::move(found));
                           });
}

void MusicBrainzLookup::byToc(const DiscIdentity& disc, bool refresh, std::function<void(Found)> done)
{
    // The suffix keeps this answer apart from the one by disc ID, which is cached for the same
    // disc.
    const std::string cacheName = "musicbrainz/" + disc.musicBrainz + "-toc.json";
    discTicket_ = web_.get({tocLookupUrl(bases_.musicBrainz, disc), cacheName, refresh},
                           [this, disc, cacheName, done = std::move(done)](const WebService::Answer& answer) {
                               discTicket_ = 0;
                               // Not found and failed are both final here and are passed on as
                               // they are.
                               if (answer.outcome != Outcome::found) return done({answer.outcome, {}, answer.why});
                               // Releases of other discs alone: this one is not known.
                               Found found = readFound(answer, disc);
                               keepAsRead(found, cacheName);
                               done(std::move(found));
                           });
}

void MusicBrainzLookup::frontCover(const std::string& release, bool refresh, std::function<void(std::string path)> done)
{
    web_.cancel(coverTicket_);
    // Reset here as well because the early return below starts no new request.
    coverTicket_ = 0;
    // The ID becomes part of the URL and of the cache name, so a malformed one sends nothing;
    // `done` then runs with an empty path before this call returns.
    if (!isMbid(release)) {
        done({});
        return;
    }
    coverTicket_ = web_.get({frontCoverUrl(bases_.coverArt, release), "covers/" + release + "-front-500.jpg", refresh},
                            [this, done = std::move(done)](const WebService::Answer& answer) {
                                coverTicket_ = 0;
                                // Not found and failed look the same to the caller: an empty path.
                                done(answer.outcome == Outcome::found ? answer.path : std::string());
                            });
}

} // namespace spindl::titles
