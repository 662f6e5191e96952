/*
 * Decides which titles a disc shows, and turns the user's own titles into edits, into a JSON file
 * and back. showTitles picks one base, the disc's own titles or a release's, lays the user's
 * non-empty fields over it and notes a Source for each title. editsOf goes the other way and
 * reduces what was entered to what differs from the titles shown without the user's. ownTitlesText
 * and readOwnTitles write and read the file that keeps those edits.
 */
#include "titles/ShownTitles.h"

#include "platform/DiscToc.h"

#include <nlohmann/json.hpp>

namespace spindl::titles {

std::string_view sourceName(Source source)
{
    switch (source) {
    case Source::yours: return "your own";
    case Source::sheet: return "the sheet";
    case Source::tags: return "the files' tags";
    case Source::cdText: return "CD-Text";
    case Source::builtIn: return "the built-in disc";
    case Source::musicBrainz: return "MusicBrainz";
    case Source::none: break;
    }
    return "none";
}

bool namesTracks(const DiscInfo& info)
{
    for (const TrackInfo& track : info.tracks)
        if (!track.title.empty()) return true;
    return false;
}

namespace {

bool namesAnything(const DiscInfo& info)
{
    return !info.title.empty() || !info.performer.empty() || namesTracks(info);
}

Source sourceOf(DiscKind kind)
{
    switch (kind) {
    case DiscKind::sheet: return Source::sheet;
    case DiscKind::tagged: return Source::tags;
    case DiscKind::cd: return Source::cdText;
    case DiscKind::builtIn: break;
    }
    return Source::builtIn;
}

// `value` from `source` where it is not empty.
Source from(const std::string& value, Source source)
{
    return value.empty() ? Source::none : source;
}

} // namespace

ShownTitles showTitles(std::size_t trackCount, const DiscInfo& own, DiscKind kind, const Release* release,
                       const OwnTitles& yours)
{
    const DiscInfo* base = nullptr;
    ShownTitles shown;
    const auto take = [&](const DiscInfo& info, Source source) {
        base = &info;
        shown.source = source;
    };
    // Track titles outweigh a bare album title. CD-Text with an album but no track titles loses to
    // a release that names tracks, and the album and artist then come from that release too: the
    // base is not mixed field by field.
    const bool releaseNames = release != nullptr && namesTracks(release->titles);
    if (namesTracks(own))
        take(own, sourceOf(kind));
    else if (releaseNames)
        take(release->titles, Source::musicBrainz);
    else if (namesAnything(own))
        take(own, sourceOf(kind));
    else if (release != nullptr && namesAnything(release->titles))
        take(release->titles, Source::musicBrainz);

    // Stands in when no source names anything, so the code below needs no null check;
    // `shown.source` is then still none.
    static const DiscInfo none;
    const DiscInfo& titles = base != nullptr ? *base : none;
    shown.titles.title = titles.title;
    shown.titles.performer = titles.performer;
    shown.titles.songwriter = titles.songwriter;
    shown.titles.catalog = own.catalog;
    shown.album = from(titles.title, shown.source);
    shown.artist = from(titles.performer, shown.source);
    if (shown.source == Source::musicBrainz) shown.release = release->id;
    // The table of contents sets the length: with a trackCount of 3 and a release of 2 tracks, the
    // third entry has an empty title and Source::none; a fourth track in the base would be
    // dropped.
    for (std::size_t i = 0; i < trackCount; ++i) {
        TrackInfo track = i < titles.tracks.size() ? titles.tracks[i] : TrackInfo{};
        // Codes are the disc's own, whoever names it.
        track.isrc = i < own.tracks.size() ? own.tracks[i].isrc : std::string();
        shown.tracks.push_back(from(track.title, shown.source));
        shown.titles.tracks.push_back(std::move(track));
        if (!shown.release.empty())
            shown.recordings.push_back(i < release->recordings.size() ? release->recordings[i] : std::string());
    }

    if (!yours.album.empty()) {
        shown.titles.title = yours.album;
        shown.album = Source::yours;
    }
    if (!yours.artist.empty()) {
        shown.titles.performer = yours.artist;
        shown.artist = Source::yours;
    }
    for (const auto& [number, title] : yours.tracks) {
        // The number is tested against 1 before the cast, as a negative one would become a huge
        // index. An empty title leaves the other source's showing.
        if (number < 1 || static_cast<std::size_t>(number) > trackCount || title.empty()) continue;
        shown.titles.tracks[static_cast<std::size_t>(number) - 1].title = title;
        shown.tracks[static_cast<std::size_t>(number) - 1] = Source::yours;
    }
    return shown;
}

OwnTitles editsOf(const OwnTitles& entered, const ShownTitles& others)
{
    OwnTitles edits;
    edits.release = entered.release;
    // A field the user cleared differs as well, but stores an empty string, which means not set.
    // Where the others show "Blue", entering "Blue" or "" gives no edit.
    if (entered.album != others.titles.title) edits.album = entered.album;
    if (entered.artist != others.titles.performer) edits.artist = entered.artist;
    for (const auto& [number, title] : entered.tracks) {
        if (number < 1 || static_cast<std::size_t>(number) > others.titles.tracks.size() || title.empty()) continue;
        if (title != others.titles.tracks[static_cast<std::size_t>(number) - 1].title) edits.tracks[number] = title;
    }
    return edits;
}

namespace {
using Json = nlohmann::json;
} // namespace

std::optional<OwnTitles> readOwnTitles(std::string_view text)
{
    const Json file = Json::parse(text, nullptr, false);
    if (!file.is_object()) return std::nullopt;
    OwnTitles own;
    // False means a value of the wrong type, and one such field refuses the whole file. An absent
    // or null field keeps its empty default.
    const auto field = [&file](const char* key, std::string& into) {
        const auto found = file.find(key);
        if (found == file.end() || found->is_null()) return true;
        if (!found->is_string()) return false;
        into = found->get<std::string>();
        return true;
    };
    if (!field("album", own.album) || !field("artist", own.artist) || !field("release", own.release))
        return std::nullopt;
    if (!own.release.empty() && !isMbid(own.release)) return std::nullopt;
    if (const auto tracks = file.find("tracks"); tracks != file.end()) {
        if (!tracks->is_object()) return std::nullopt;
        for (const auto& [key, value] : tracks->items()) {
            int number = 0;
            try {
                std::size_t used = 0;
                number = std::stoi(key, &used);
                // stoi stops at the first character it cannot use, so "3a" gives 3 with one
                // character used and is refused here. It throws for "" and for a number too large
                // for an int.
                if (used != key.size()) return std::nullopt;
            } catch (const std::exception&) {
                return std::nullopt;
            }
            if (number < 1 || number > cd::maxTracks || !value.is_string()) return std::nullopt;
            own.tracks[number] = value.get<std::string>();
        }
    }
    return own;
}

std::string ownTitlesText(const OwnTitles& own, const std::string& discId)
{
    Json file = {{"musicbrainz-disc-id", discId}};
    if (!own.album.empty()) file["album"] = own.album;
    if (!own.artist.empty()) file["artist"] = own.artist;
    if (!own.release.empty()) file["release"] = own.release;
    Json tracks = Json::object();
    // The keys are text, so the file lists "10" before "2"; the reader goes by the number and does
    // not mind the order.
    for (const auto& [number, title] : own.tracks) tracks[std::to_string(number)] = title;
    if (!tracks.empty()) file["tracks"] = tracks;
    // Invalid UTF-8 is written as U+FFFD rather than refused.
    return file.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace spindl::titles
