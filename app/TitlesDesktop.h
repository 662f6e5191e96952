#pragma once

#include "app/HttpClientModule.h"
#include "app/UserPlaces.h"
#include "bindings/media/DiscTitles.h"
#include "platform/Clock.h"
#include "platform/MciService.h"
#include "titles/MusicBrainz.h"
#include "titles/TitleKeeper.h"
#include "titles/WebService.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace spindl::app {

// Where the player's titles come from and go, as the environment sets it.
struct TitlesSetup {
    // False with SPINDL_LOOKUP=off: no request at all.
    bool network = true;
    std::string musicBrainz = "https://musicbrainz.org";  // SPINDL_MUSICBRAINZ_URL
    std::string coverArt = "https://coverartarchive.org"; // SPINDL_COVERART_URL
    std::string cacheFolder;                              // the lookups' answers and images
    std::string ownFolder;                                // the user's own titles, {disc ID}.json
    std::string settingsPath;                             // spindl.conf
};

// The setup the environment and the user's folders give.
TitlesSetup titlesSetupFromEnvironment();

// How the player names itself to the web services: "SPINDL/1.00 ( contact )".
std::string lookupUserAgent();

// The titles of the disc in the drive for the desktop: the keeper put
// together with Qt Network, a timer for the lookups' times and the user's
// setting "lookup-online" (on unless set off). It takes each disc the drive
// loads (driveCalled() after each of the window's calls) and gives the
// titles and cover to the media controls (DiscTitles).
//
// Contract: on the window's thread, from its event loop.
class TitlesDesktop final : public DiscTitles {
public:
    // What the drive holds now.
    struct Drive {
        std::function<const DiscToc*()> toc; // null: no disc
        std::function<DiscInfo()> info;      // the loaded disc's own titles
        // The loaded disc's image (a sheet, a folder or a sound file); empty: none.
        std::function<std::string()> image;
        std::function<std::string()> coverBeside; // the picture of that image's cover; empty: none
        // What a disc without an image is: a CD, or a built-in disc. Empty: a CD.
        std::function<titles::DiscKind()> withoutImage;
    };

    TitlesDesktop(Clock& clock, Drive drive, const TitlesSetup& setup, std::function<void(const std::string&)> say);

    // Looks whether the drive holds another disc since the last call.
    void driveCalled();

    titles::TitleKeeper& keeper() { return keeper_; }
    // Whether titles are looked up: the user's "Look up titles online", and
    // SPINDL_LOOKUP not off.
    bool lookingUp() const { return keeper_.lookingUp(); }
    bool networkAllowed() const { return lookup_ != nullptr; }
    // The user's "Look up titles online" (on unless set off).
    bool onlineSetting() const;
    // Sets and keeps the user's choice; false with `error` when it could not be written.
    bool setLookingUp(bool on, std::string& error);
    const std::string& musicBrainzBase() const { return musicBrainz_; }

    Titles disc() override;
    Titles track(int number) override;
    std::string coverPath() override;

private:
    void wakeAt(Milliseconds at);

    Clock& clock_;
    Drive drive_;
    std::string musicBrainz_;
    Settings settings_;
    ModuleHttpClient client_;
    QTimer wake_;
    std::unique_ptr<titles::WebService> web_; // null with SPINDL_LOOKUP=off
    std::unique_ptr<titles::MusicBrainzLookup> lookup_;
    titles::TitleKeeper keeper_;
    // The table of the disc last taken; by value, as a new table may come
    // where an old one was freed.
    std::optional<DiscToc> seen_;
    bool seenOnce_ = false;
};

// Passes every call on unchanged and runs `after` once each has returned.
class AfterEachCall final : public MciService {
public:
    AfterEachCall(MciService& inner, std::function<void()> after) : inner_(inner), after_(std::move(after)) {}
    std::uint32_t mciSendString(const char* command, char* reply, std::uint16_t replyLength,
                                std::uint16_t callback) override
    {
        const std::uint32_t result = inner_.mciSendString(command, reply, replyLength, callback);
        after_();
        return result;
    }
    Milliseconds modeSteadyFor() override { return inner_.modeSteadyFor(); }
    HandChanges handChanges() override { return inner_.handChanges(); }

private:
    MciService& inner_;
    std::function<void()> after_;
};

} // namespace spindl::app
