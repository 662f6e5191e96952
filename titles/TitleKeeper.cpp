/*
 * Keeps the titles, the cover and the chosen release of the loaded disc and tells listeners after
 * a change. load() resets this state, reads the user's file and may start a lookup, whose answer
 * passes through found() to pick a release and then through lookUpCover(). update() rebuilds
 * shown_ from the current state before it calls the listeners. After load(), disc_ and identity_
 * are either both set or both empty, and chosen_, when set, is an index into the current
 * releases_.
 */
#include "titles/TitleKeeper.h"

#include "platform/UserFile.h"

namespace spindl::titles {

TitleKeeper::TitleKeeper(MusicBrainzLookup* lookup, Options options) : lookup_(lookup), options_(std::move(options)) {}

void TitleKeeper::load(std::optional<LoadedDisc> disc)
{
    // Comes first, so that a late answer for the disc before cannot land on this one.
    if (lookup_ != nullptr) lookup_->cancel();
    disc_ = std::move(disc);
    identity_ = disc_ ? identify(disc_->toc) : std::nullopt;
    if (!identity_) disc_.reset();
    own_ = {};
    releases_.clear();
    chosen_.reset();
    cover_.clear();
    state_ = Lookup::none;
    // Before the lookup, since found() compares the releases with own_.release.
    readOwn();
    if (wantsLookup()) startLookup(false);
    update();
}

std::string TitleKeeper::ownPath() const
{
    return options_.ownFolder + "/" + identity_->musicBrainz + ".json";
}

void TitleKeeper::readOwn()
{
    if (!identity_ || options_.ownFolder.empty()) return;
    const std::string path = ownPath();
    std::string error;
    const auto text = readWholeFile(path, error);
    if (!text) {
        if (!error.empty() && options_.say) options_.say(error);
        return;
    }
    if (auto own = readOwnTitles(*text)) {
        own_ = std::move(*own);
        return;
    }
    const std::string aside = setAside(path);
    if (options_.say)
        options_.say("your titles in '" + path + "' do not read; " +
                     (aside.empty() ? std::string("they are left as they are") : "kept as '" + aside + "'"));
}

bool TitleKeeper::mayLookUp() const
{
    return disc_ && lookup_ != nullptr && options_.lookUp && disc_->kind != DiscKind::builtIn;
}

bool TitleKeeper::wantsLookup() const
{
    // This decides the lookups that start by themselves. lookUpAgain() tests mayLookUp() alone, so
    // it can still ask for a disc that has its names and cover.
    return mayLookUp() && !(namesTracks(disc_->info) && disc_->coverBeside);
}

void TitleKeeper::startLookup(bool refresh)
{
    state_ = Lookup::asking;
    lookup_->lookUp(*identity_, refresh, [this, refresh](MusicBrainzLookup::Found result) {
        found(std::move(result));
        if (state_ == Lookup::found) lookUpCover(refresh);
        update();
    });
}

void TitleKeeper::found(MusicBrainzLookup::Found result)
{
    using Outcome = WebService::Answer::Outcome;
    releases_ = std::move(result.releases);
    chosen_.reset();
    if (result.outcome == Outcome::found && !releases_.empty()) {
        state_ = Lookup::found;
        chosen_ = 0;
        // A saved choice wins where the answer holds it; otherwise the first release stays chosen.
        for (std::size_t i = 0; i < releases_.size(); ++i)
            if (releases_[i].id == own_.release) chosen_ = i;
        return;
    }
    state_ = result.outcome == Outcome::failed ? Lookup::failed : Lookup::notFound;
    if (!options_.say) return;
    if (state_ == Lookup::failed)
        options_.say("no titles from MusicBrainz for this disc: " + result.why);
    else
        options_.say("MusicBrainz does not know this disc (" + identity_->musicBrainz + ")");
}

void TitleKeeper::lookUpCover(bool refresh)
{
    cover_.clear();
    if (!chosen_ || disc_->coverBeside || !releases_[*chosen_].front) return;
    lookup_->frontCover(releases_[*chosen_].id, refresh, [this](std::string path) {
        cover_ = std::move(path);
        update();
    });
}

ShownTitles TitleKeeper::showWith(const OwnTitles& yours) const
{
    if (!disc_) return {};
    return showTitles(disc_->toc.tracks.size(), disc_->info, disc_->kind, chosen_ ? &releases_[*chosen_] : nullptr,
                      yours);
}

ShownTitles TitleKeeper::others() const
{
    return showWith({});
}

void TitleKeeper::update()
{
    shown_ = showWith(own_);
    // Nothing is compared with before: listeners also run when the lookup's state alone has
    // changed.
    for (const auto& listener : listeners_) listener();
}

bool TitleKeeper::save(const OwnTitles& entered, std::string& error)
{
    if (!identity_) {
        error = "there is no disc in the drive";
        return false;
    }
    // Compared with others() rather than shown_, which already holds the user's titles: saving
    // those again unchanged would find no difference and drop them.
    OwnTitles edits = editsOf(entered, others());
    if (!replaceFile(ownPath(), ownTitlesText(edits, identity_->musicBrainz), error)) return false;
    own_ = std::move(edits);
    update();
    return true;
}

void TitleKeeper::choose(std::size_t index)
{
    if (index >= releases_.size() || chosen_ == index) return;
    chosen_ = index;
    // The file is written whole, so the copy carries the user's other titles along. If the write
    // fails, the new release is used for now, but own_ keeps the earlier choice for the next
    // lookup.
    OwnTitles own = own_;
    own.release = releases_[index].id;
    std::string error;
    if (identity_ && replaceFile(ownPath(), ownTitlesText(own, identity_->musicBrainz), error)) {
        own_ = std::move(own);
    } else if (options_.say) {
        options_.say(error);
    }
    lookUpCover(false);
    update();
}

void TitleKeeper::lookUpAgain()
{
    if (!mayLookUp()) return;
    startLookup(true);
    update();
}

void TitleKeeper::setLookingUp(bool on)
{
    if (options_.lookUp == on) return;
    options_.lookUp = on;
    if (!on && state_ == Lookup::asking) {
        lookup_->cancel();
        // After the cancel no answer comes to move the state on from asking.
        state_ = Lookup::none;
    } else if (on && state_ == Lookup::none && wantsLookup()) {
        // Reached from the state none alone: after notFound or failed, switching on does not ask
        // again.
        startLookup(false);
    }
    update();
}

} // namespace spindl::titles
