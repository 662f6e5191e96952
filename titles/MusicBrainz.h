#pragma once

#include "platform/DiscInfo.h"
#include "titles/DiscId.h"
#include "titles/WebService.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spindl::titles {

// A release MusicBrainz knows this disc in, with the medium that is the
// disc in the drive.
struct Release {
    std::string id; // the release's MBID
    std::string title;
    std::string artist; // the artist credits joined with their join phrases
    std::string date;
    std::string country;
    std::string format; // the medium's ("CD")
    int medium = 1;     // the medium's position in the release
    int media = 1;      // the release's number of media
    bool front = false; // the Cover Art Archive has a front image
    // title: the release's; performer: its artists; tracks: the medium's
    // titles and each track's artists, one per track of the disc ID
    // (empty where the medium has fewer).
    DiscInfo titles;
    std::vector<std::string> recordings; // each track's recording MBID, as `titles.tracks`

    // One line for a person to tell releases apart: title, artist, date,
    // country, medium.
    std::string description() const;
};

// The web service's addresses (`base` without the final '/').
std::string discIdUrl(const std::string& base, const DiscIdentity& disc);
std::string tocLookupUrl(const std::string& base, const DiscIdentity& disc);
std::string frontCoverUrl(const std::string& base, const std::string& release);
// The page where a person attaches this disc's TOC to a release.
std::string attachUrl(const std::string& base, const DiscIdentity& disc);

// An MBID as the services write it: 36 characters of lower-case hex and
// dashes (8-4-4-4-12). Only such an ID goes into a path or an address.
bool isMbid(std::string_view text);

// Reads an answer of the disc ID lookup or of the lookup by TOC: the
// releases with a medium that is this disc, in the answer's order. A
// medium is this disc when one of its `discs` has the disc's ID, else when
// it has as many tracks as the disc, each within 3 seconds of the disc's
// track. Nothing when the text is not a JSON object.
std::optional<std::vector<Release>> readReleases(std::string_view json, const DiscIdentity& disc);

// Looks a disc up through the web service: by its disc ID, then, when
// MusicBrainz has no such ID, by its TOC; and the front cover of a release.
//
// Contract: as WebService: on its thread, each `done` called once, later,
// unless cancel() came first. Only one disc lookup and one cover at a time:
// a new one cancels the one before. Destroying it cancels both.
class MusicBrainzLookup {
public:
    struct Bases {
        std::string musicBrainz = "https://musicbrainz.org";
        std::string coverArt = "https://coverartarchive.org";
    };
    struct Found {
        WebService::Answer::Outcome outcome = WebService::Answer::Outcome::failed;
        std::vector<Release> releases; // with found: at least one
        std::string why;               // with failed
    };

    MusicBrainzLookup(WebService& web, Bases bases);
    ~MusicBrainzLookup();
    MusicBrainzLookup(const MusicBrainzLookup&) = delete;
    MusicBrainzLookup& operator=(const MusicBrainzLookup&) = delete;

    // `refresh`: ask the server, not the cache.
    void lookUp(const DiscIdentity& disc, bool refresh, std::function<void(Found)> done);
    // The path of the cached front image of `release` (an MBID); empty when
    // there is none or it could not be had. A text that is no MBID asks
    // nothing and gets empty at once.
    void frontCover(const std::string& release, bool refresh, std::function<void(std::string path)> done);
    void cancel();

    const Bases& bases() const { return bases_; }

private:
    void byToc(const DiscIdentity& disc, bool refresh, std::function<void(Found)> done);
    // An answer that does not read is not kept; one without this disc is
    // kept as "not found".
    void keepAsRead(const Found& found, const std::string& cacheName);

    WebService& web_;
    Bases bases_;
    WebService::Ticket discTicket_ = 0;
    WebService::Ticket coverTicket_ = 0;
};

} // namespace spindl::titles
