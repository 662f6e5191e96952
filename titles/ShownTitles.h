#pragma once

#include "platform/DiscInfo.h"
#include "titles/MusicBrainz.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spindl::titles {

// Where a title came from.
enum class Source { none, yours, sheet, tags, cdText, builtIn, musicBrainz };

// "your own", "the sheet", "the files' tags", "CD-Text", "the built-in disc",
// "MusicBrainz", "none".
std::string_view sourceName(Source source);

// What kind of disc gives its own titles, and so what they are called: a
// sheet, sound files (a folder, a lone file) with their tags, a CD with its
// CD-Text, a built-in disc.
enum class DiscKind { builtIn, sheet, tagged, cd };

// The user's own titles of one disc: each field they set (empty: not set,
// the other sources show), and the release they chose among those found.
struct OwnTitles {
    std::string album;
    std::string artist;
    std::map<int, std::string> tracks; // by track number, from 1
    std::string release;               // an MBID; empty: the first found
    bool empty() const { return album.empty() && artist.empty() && tracks.empty() && release.empty(); }
    friend bool operator==(const OwnTitles&, const OwnTitles&) = default;
};

// The titles the player shows of a disc, and where each came from.
struct ShownTitles {
    // title: the album; performer: its artist; one entry in `tracks` for
    // each track of the table of contents.
    DiscInfo titles;
    Source source = Source::none; // of the titles, before the user's own
    Source album = Source::none;
    Source artist = Source::none;
    std::vector<Source> tracks;          // of each track's title
    std::string release;                 // the release's MBID, where MusicBrainz supplied the titles
    std::vector<std::string> recordings; // with `release`: each track's recording MBID (or empty)
    friend bool operator==(const ShownTitles&, const ShownTitles&) = default;
};

// Whether `info` names its tracks' titles (any of them).
bool namesTracks(const DiscInfo& info);

// The titles of a disc of `trackCount` tracks, in order of precedence: the
// first of the disc's own (a sheet's, its CD-Text, a built-in disc's) and
// the release that names the tracks' titles supplies them (else the first
// that names anything); then each field the user set is theirs.
ShownTitles showTitles(std::size_t trackCount, const DiscInfo& own, DiscKind kind, const Release* release,
                       const OwnTitles& yours);

// The user's edits of what `others` (the titles without theirs) shows:
// each field whose text differs and is not empty; `release` is kept.
OwnTitles editsOf(const OwnTitles& entered, const ShownTitles& others);

// A user's titles file (JSON: "album", "artist", "tracks" by number,
// "release"), and the text to write one; nothing when the text does not
// read as one.
std::optional<OwnTitles> readOwnTitles(std::string_view text);
std::string ownTitlesText(const OwnTitles& own, const std::string& discId);

} // namespace spindl::titles
