#pragma once

#include "platform/DiscInfo.h"
#include "platform/DiscToc.h"
#include "titles/DiscId.h"
#include "titles/MusicBrainz.h"
#include "titles/ShownTitles.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace spindl::titles {

// A disc the drive has loaded, as the keeper takes it.
struct LoadedDisc {
    DiscToc toc;   // as the drive reads it
    DiscInfo info; // the disc's own titles
    DiscKind kind = DiscKind::sheet;
    bool coverBeside = false; // a picture of its cover lies beside its sheet or in its folder
};

// The one owner of the titles of the disc in the drive. It takes each disc
// the drive loads, names it (its disc IDs), asks its sources in order (the
// user's own titles, the disc's own, MusicBrainz through the lookup, from
// the cache or the server) and tells its listeners whenever what it shows
// changes: at once for a new disc, later when a lookup comes back.
//
// Lookups: none for a built-in disc, none while looking up is off, and none
// for a disc that names its tracks and has a cover beside its sheet (one
// that names its tracks is looked up for its cover alone). A lookup that
// fails, or finds nothing, is said once in one line; the next load of the
// disc tries again.
//
// The user's own titles of a disc live in `ownFolder`/{disc ID}.json. A
// file that does not read is renamed aside (OwnTitles: setAside), said once,
// and the disc shows its other titles.
//
// Contract: on the thread the lookup runs on, which runs an event loop;
// nothing here waits for the network. Listeners run inside load(), save(),
// choose(), lookUpAgain(), setLookingUp() or from the lookup's answer, and
// must not call load() themselves.
class TitleKeeper {
public:
    enum class Lookup {
        none,     // not looked up (no disc, a built-in one, looking up off or not needed)
        asking,   // under way
        found,    // releases() has at least one
        notFound, // MusicBrainz does not know the disc
        failed,   // no answer that reads
    };

    struct Options {
        std::string ownFolder;
        bool lookUp = true;
        std::function<void(const std::string& line)> say; // one line for standard error
    };

    // `lookup` may be null (never looked up); it outlives the keeper.
    TitleKeeper(MusicBrainzLookup* lookup, Options options);

    // The drive has loaded `disc` (nullopt: none, or the tray is open).
    void load(std::optional<LoadedDisc> disc);

    // Of the disc loaded now (nothing without one).
    const std::optional<DiscIdentity>& identity() const { return identity_; }
    const ShownTitles& shown() const { return shown_; }
    // What the other sources show, without the user's own titles.
    ShownTitles others() const;
    const OwnTitles& own() const { return own_; }
    // The looked-up front cover's path; empty when there is none (or one lies beside the sheet).
    const std::string& cover() const { return cover_; }
    Lookup lookup() const { return state_; }
    const std::vector<Release>& releases() const { return releases_; }
    // The release in use, an index into releases(); nothing without one.
    std::optional<std::size_t> chosen() const { return chosen_; }
    bool lookingUp() const { return options_.lookUp; }

    // Saves the user's titles as entered (editsOf: only what differs from
    // the other sources), written safely. False with `error` set when the
    // file could not be written; what shows is then unchanged.
    bool save(const OwnTitles& entered, std::string& error);
    // Uses release `index` of releases() and remembers the choice.
    void choose(std::size_t index);
    // Asks MusicBrainz again, not the cache.
    void lookUpAgain();
    // Looking up on or off, as the user's setting says; on looks up the
    // disc in the drive if it wants it.
    void setLookingUp(bool on);

    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

private:
    std::string ownPath() const;
    void readOwn();
    // A disc is loaded that may be looked up: not a built-in one, with a
    // lookup to ask and looking up on.
    bool mayLookUp() const;
    // One that may, and lacks its track titles or the cover beside it.
    bool wantsLookup() const;
    void startLookup(bool refresh);
    void found(MusicBrainzLookup::Found found);
    void lookUpCover(bool refresh);
    // What shows of the loaded disc with `yours` over the other sources.
    ShownTitles showWith(const OwnTitles& yours) const;
    void update();

    MusicBrainzLookup* lookup_;
    Options options_;
    std::optional<LoadedDisc> disc_;
    std::optional<DiscIdentity> identity_;
    OwnTitles own_;
    ShownTitles shown_;
    Lookup state_ = Lookup::none;
    std::vector<Release> releases_;
    std::optional<std::size_t> chosen_;
    std::string cover_;
    std::vector<std::function<void()>> listeners_;
};

} // namespace spindl::titles
