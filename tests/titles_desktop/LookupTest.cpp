// The lookup through the player's own HTTP client, against a server of the
// test's own on 127.0.0.1, in simulated time.
#include "app/QtHttpClient.h"
#include "app/TitlesDesktop.h"
#include "titles/MusicBrainz.h"
#include "titles_desktop/LocalServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <sstream>

namespace spindl::titles {
namespace {

using Json = nlohmann::json;
using Outcome = WebService::Answer::Outcome;
using Reply = test::LocalServer::Reply;

// A disc of three tracks: 3:20, 4:00 and 4:00.
const DiscIdentity disc = [] {
    // CD addresses count 75 frames to the second: (15150 - 150) / 75 = 200 s, (33150 - 15150) / 75
    // = 240 s and (51150 - 33150) / 75 = 240 s. The first three numbers are the first track, the
    // last track and the lead-out. Both IDs are computed from these addresses, so changing one
    // changes the paths the tests expect as well.
    DiscAddresses addresses{1, 3, 51150, {150, 15150, 33150}};
    return DiscIdentity{addresses, musicBrainzDiscId(addresses), cddbDiscId(addresses)};
}();
constexpr const char* firstRelease = "0b5c1c1e-1111-4000-8000-000000000001";
constexpr const char* secondRelease = "0b5c1c1e-2222-4000-8000-000000000002";

// One entry of an artist credit. The join phrase is the text between this name and the next, so
// "Nina Low" with " & " followed by "The Quiet" reads as "Nina Low & The Quiet".
Json credit(const std::string& name, const std::string& join = "")
{
    return {{"name", name},
            {"joinphrase", join},
            {"artist", {{"id", "a0000000-0000-4000-8000-000000000000"}, {"name", name}}}};
}

// A medium of tracks of the given lengths (ms) and titles, holding the disc
// IDs given.
Json medium(int position, std::vector<std::int64_t> lengths, const std::string& prefix,
            std::vector<std::string> discIds = {})
{
    Json tracks = Json::array();
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // The number completes the last group of the track and recording IDs, which has room for
        // one digit, so a medium here may hold at most nine tracks. Track 2 gets the recording ID
        // ending in 000000000002.
        const std::string number = std::to_string(i + 1);
        tracks.push_back(
            {{"id", "7ac00000-0000-4000-8000-00000000000" + number},
             {"position", i + 1},
             {"number", number},
             {"title", prefix + " " + number},
             {"length", lengths[i]},
             {"recording",
              {{"id", "5ec00000-0000-4000-8000-00000000000" + number}, {"title", prefix + " " + number}}}});
    }
    Json discs = Json::array();
    // Offset count and sectors are those of the test disc whatever ID is passed, so two discs in
    // an answer differ by their ID alone.
    for (const std::string& id : discIds) discs.push_back({{"id", id}, {"offset-count", 3}, {"sectors", 51150}});
    return {{"position", position},
            {"format", "CD"},
            {"track-count", lengths.size()},
            {"discs", discs},
            {"tracks", tracks}};
}

// A release whose fixed date and country end up in the description, as in "(1999-04-01, GB, CD
// 2/2)". `front` sets the cover art flags together with their count, 1 or 0, so that they agree.
Json release(const std::string& id, const std::string& title, Json media, bool front = true)
{
    return {{"id", id},
            {"title", title},
            {"status", "Official"},
            {"date", "1999-04-01"},
            {"country", "GB"},
            {"artist-credit", {credit("Nina Low", " & "), credit("The Quiet")}},
            {"cover-art-archive", {{"artwork", front}, {"front", front}, {"back", false}, {"count", front ? 1 : 0}}},
            {"media", media}};
}

// The answer to a lookup by disc ID: the disc itself with its releases inside.
std::string discAnswer(Json releases)
{
    return Json{{"id", disc.musicBrainz},
                {"offset-count", 3},
                {"offsets", {150, 15150, 33150}},
                {"sectors", 51150},
                {"releases", releases}}
        .dump();
}

// The answer to a lookup by table of contents: a plain list of releases with its count, and no
// disc at the top. A release in it has to be judged by its media.
std::string tocAnswer(Json releases)
{
    return Json{{"release-count", releases.size()}, {"release-offset", 0}, {"releases", releases}}.dump();
}

// The lengths of `disc` in milliseconds. The tests shift single values from these to get near
// matches and misses.
const std::vector<std::int64_t> discLengths{200000, 240000, 240000};

class Lookup : public ::testing::Test {
protected:
    // Serves by `rule`; the cache lives in a fresh folder.
    void serve(test::LocalServer::Rule rule)
    {
        server.emplace(std::move(rule));
        // Set before any request can come, since the server reads its sockets from the event loop,
        // which has not run yet. The times noted are simulated ones, which lets tests compare them
        // exactly.
        server->onRequest = [this](const test::LocalServer::Seen&) { requestTimes.push_back(clock.now().count()); };
        start(server->base());
    }

    // Builds a new service and lookup over the same cache folder. Whatever a later lookup still
    // knows after this has come from the disk, not from the memory of the old service.
    void start(const std::string& base)
    {
        // The lookup was built on `*web`, so it goes before the service it refers to.
        lookup.reset();
        web.reset();
        WebService::Options options;
        options.userAgent = app::lookupUserAgent();
        options.cacheDirectory = cache.path().toStdString();
        // The wall clock is separate from the simulated one: moving `clock` on does not age the
        // cache, and adding to `wallSeconds` does not bring a wake nearer.
        options.wallSeconds = [this] { return wallSeconds; };
        // The service does not sleep by itself: it names the time it wants to be woken at, and the
        // fixture keeps the latest such time for runUntil() and advanceTo() to act on.
        web.emplace(
            client, clock, [this](Milliseconds at) { wakeAt = at; }, options);
        // One server stands in for both bases, so a test's rule tells title requests from cover
        // requests by their path.
        lookup.emplace(*web, MusicBrainzLookup::Bases{base, base});
    }

    // Runs the event loop, waking the service whenever its time has come,
    // until `done` holds; real time bounds it only against a hang.
    template <typename Done>
    bool runUntil(Done done)
    {
        QDeadlineTimer hang(20000);
        while (!done() && !hang.hasExpired()) {
            if (wakeAt && *wakeAt <= clock.now()) {
                // Cleared before the call because wake() may ask for a new time at once. Clearing
                // it afterwards would lose that request and leave the service waiting.
                wakeAt.reset();
                web->wake();
                continue;
            }
            // Simulated time stands still in this loop. A wake that lies in the future does not
            // happen here, so the test must move the clock on first.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Asked once more, so that a condition met in the last round still counts, and a run that
        // hit the real time limit returns false.
        return done();
    }

    // Lets simulated time reach `time` and the service act on it.
    void advanceTo(std::int64_t time)
    {
        // Wakes the service at most once and does not run the event loop. What then has to travel
        // over a socket needs a runUntil() afterwards.
        clock.advanceTo(Milliseconds(time));
        if (wakeAt && *wakeAt <= clock.now()) {
            wakeAt.reset();
            web->wake();
        }
    }

    // Gives an empty optional if no result came within the time limit. The clock is not moved, so
    // a lookup that must wait for its turn cannot finish here; tests advance the clock by a second
    // or more between lookups that may send requests.
    std::optional<MusicBrainzLookup::Found> lookUp(bool refresh = false)
    {
        std::optional<MusicBrainzLookup::Found> found;
        lookup->lookUp(disc, refresh, [&found](MusicBrainzLookup::Found f) { found = std::move(f); });
        runUntil([&] { return found.has_value(); });
        return found;
    }

    // Members are destroyed in reverse order: the lookup goes before the service it uses, and both
    // before the client and the clock handed to the service.
    QTemporaryDir cache;
    SimulatedClock clock;
    std::int64_t wallSeconds = 1700000000;
    app::QtHttpClient client;
    std::optional<test::LocalServer> server;
    std::optional<WebService> web;
    std::optional<MusicBrainzLookup> lookup;
    std::optional<Milliseconds> wakeAt;
    std::vector<std::int64_t> requestTimes;
};

// Needs `disc` to be initialised first, which its place further up in the same file ensures.
const std::string directPath = "/ws/2/discid/" + disc.musicBrainz + "?inc=recordings+artist-credits&fmt=json";
// The toc lists first track, last track, lead-out and then the start of each track. The "-" takes
// the place of the disc ID.
const std::string tocPath = "/ws/2/discid/-?toc=1+3+51150+150+15150+33150&inc=recordings+artist-credits&fmt=json";

TEST_F(Lookup, ADirectHitWithTwoReleasesGivesBothInOrderWithTheirTitles)
{
    const std::string answer =
        discAnswer({release(firstRelease, "Low Tide", {medium(1, discLengths, "Tide", {disc.musicBrainz})}),
                    release(secondRelease, "Low Tide (Reissue)",
                            {medium(1, {200100, 239000, 241000}, "Reissued", {disc.musicBrainz})}, false)});
    serve([&](const std::string&) { return Reply{200, answer}; });
    const auto found = lookUp();
    ASSERT_TRUE(found);
    ASSERT_EQ(found->outcome, Outcome::found);
    ASSERT_EQ(found->releases.size(), 2u);
    const Release& first = found->releases[0];
    EXPECT_EQ(first.id, firstRelease);
    EXPECT_EQ(first.titles.title, "Low Tide");
    EXPECT_EQ(first.titles.performer, "Nina Low & The Quiet");
    ASSERT_EQ(first.titles.tracks.size(), 3u);
    EXPECT_EQ(first.titles.tracks[2].title, "Tide 3");
    // Recordings run parallel to the tracks and count from 0, so index 1 is track 2.
    EXPECT_EQ(first.recordings[1], "5ec00000-0000-4000-8000-000000000002");
    EXPECT_TRUE(first.front);
    EXPECT_EQ(found->releases[1].titles.tracks[0].title, "Reissued 1");
    EXPECT_FALSE(found->releases[1].front);

    // A hit by disc ID ends the lookup: a second request by table of contents would show up here.
    ASSERT_EQ(server->seen().size(), 1u);
    EXPECT_EQ(server->seen()[0].target, directPath);
    EXPECT_EQ(server->seen()[0].userAgent, "SPINDL/1.00 ( spindl@example.org )");
}

TEST_F(Lookup, OfASetOfDiscsTheMediumWithThisDiscIdIsTheOneInTheDrive)
{
    // Both media have three tracks of the disc's lengths; the second holds the ID.
    const std::string answer = discAnswer({release(firstRelease, "Collected",
                                                   {medium(1, discLengths, "One", {"Other-disc-id-000000000000-"}),
                                                    medium(2, discLengths, "Two", {disc.musicBrainz})})});
    serve([&](const std::string&) { return Reply{200, answer}; });
    const auto found = lookUp();
    ASSERT_TRUE(found);
    ASSERT_EQ(found->releases.size(), 1u);
    // Lengths cannot decide between the two media, so a choice by lengths alone could settle on
    // medium 1 and show "One 1".
    EXPECT_EQ(found->releases[0].medium, 2);
    EXPECT_EQ(found->releases[0].media, 2);
    EXPECT_EQ(found->releases[0].titles.tracks[0].title, "Two 1");
    EXPECT_EQ(found->releases[0].description(), "Collected \xE2\x80\x94 Nina Low & The Quiet (1999-04-01, GB, CD 2/2)");
}

TEST_F(Lookup, AnUnknownIdIsLookedUpByTocASecondLaterAndAnUnrelatedReleaseIsNoMatch)
{
    // Lengths more than 3 s off on the second track: another disc.
    const std::string unrelated =
        tocAnswer({release(firstRelease, "Elsewhere", {medium(1, {200000, 243500, 240000}, "Else")})});
    // Compares the whole target, so a toc query written in any other way gets a 404 and does not
    // pass for the right one.
    serve([&](const std::string& target) {
        return target == tocPath ? Reply{200, unrelated} : Reply{404, R"({"error":"Not Found"})"};
    });
    std::optional<MusicBrainzLookup::Found> found;
    lookup->lookUp(disc, false, [&found](MusicBrainzLookup::Found f) { found = std::move(f); });
    // Waiting for the request alone would be too early. The wake time of 1000 shows that the 404
    // has been read and the second request is queued.
    ASSERT_TRUE(runUntil([&] { return server->seen().size() == 1 && wakeAt == Milliseconds(1000); }));
    // Nothing goes out before a second has passed since the first request.
    advanceTo(999);
    QCoreApplication::processEvents();
    EXPECT_EQ(server->seen().size(), 1u);
    advanceTo(1000);
    ASSERT_TRUE(runUntil([&] { return found.has_value(); }));
    EXPECT_EQ(found->outcome, Outcome::notFound);
    ASSERT_EQ(server->seen().size(), 2u);
    EXPECT_EQ(server->seen()[1].target, tocPath);
    EXPECT_EQ(requestTimes, (std::vector<std::int64_t>{0, 1000}));

    // "Not found" is kept for a day: no request until then.
    clock.advanceBy(Milliseconds(5000));
    EXPECT_EQ(lookUp()->outcome, Outcome::notFound);
    EXPECT_EQ(server->seen().size(), 2u);
    // Ages the kept answer by exactly one day, 86400 s, which is enough for it to lapse.
    wallSeconds += 24 * 60 * 60;
    clock.advanceBy(Milliseconds(5000));
    found.reset();
    lookup->lookUp(disc, false, [&found](MusicBrainzLookup::Found f) { found = std::move(f); });
    ASSERT_TRUE(runUntil([&] { return server->seen().size() == 3; }));
    // The lapsed answer starts both steps over: the third request is by disc ID, and the fourth,
    // by table of contents, has to wait its second.
    advanceTo(clock.now().count() + 1000);
    ASSERT_TRUE(runUntil([&] { return found.has_value(); }));
    EXPECT_EQ(server->seen().size(), 4u);
}

TEST_F(Lookup, AMatchingReleaseOfTheTocLookupIsKept)
{
    // Tracks 1 and 2 are 2.9 s too long and 2.9 s too short, just inside the 3 s allowed either
    // way. The medium holds no disc ID, so the lengths decide.
    const std::string near =
        tocAnswer({release(firstRelease, "Close Enough", {medium(1, {202900, 237100, 240000}, "Near")})});
    serve([&](const std::string& target) { return target == tocPath ? Reply{200, near} : Reply{404, "{}"}; });
    std::optional<MusicBrainzLookup::Found> found;
    lookup->lookUp(disc, false, [&found](MusicBrainzLookup::Found f) { found = std::move(f); });
    runUntil([&] { return server->seen().size() == 1; });
    advanceTo(1000);
    ASSERT_TRUE(runUntil([&] { return found.has_value(); }));
    ASSERT_EQ(found->outcome, Outcome::found);
    EXPECT_EQ(found->releases[0].titles.tracks[1].title, "Near 2");
}

TEST_F(Lookup, A503WaitsAsRetryAfterSaysElseBacksOffDoubling)
{
    const std::string answer =
        discAnswer({release(firstRelease, "Low Tide", {medium(1, discLengths, "Tide", {disc.musicBrainz})})});
    // Each request uses up one reply. The first wait is the 5 s the header names; the next two
    // have no header and take 2 s and 4 s, so the tries fall at 0, 5000, 7000 and 11000.
    std::vector<Reply> replies{{503, "", {"Retry-After: 5"}}, {503, ""}, {429, ""}, {200, answer}};
    serve([&](const std::string&) {
        Reply reply = replies.front();
        replies.erase(replies.begin());
        return reply;
    });
    std::optional<MusicBrainzLookup::Found> found;
    lookup->lookUp(disc, false, [&found](MusicBrainzLookup::Found f) { found = std::move(f); });
    // Each try goes out when its wait is over, never before.
    for (const std::int64_t due : {5000, 7000, 11000}) {
        ASSERT_TRUE(runUntil([&] { return wakeAt && *wakeAt == Milliseconds(due); })) << due;
        // A try sent a millisecond early would be noted as 4999, say, and fail the comparison of
        // request times at the end.
        advanceTo(due - 1);
        QCoreApplication::processEvents();
        advanceTo(due);
    }
    ASSERT_TRUE(runUntil([&] { return found.has_value(); }));
    EXPECT_EQ(found->outcome, Outcome::found);
    EXPECT_EQ(requestTimes, (std::vector<std::int64_t>{0, 5000, 7000, 11000}));
}

TEST_F(Lookup, AnswersThatDoNotReadAreAFailureAndAreNotKept)
{
    const struct {
        const char* what;
        Reply reply;
        const char* why;
    } cases[] = {
        {"malformed JSON", {200, R"({"releases": [{"id": )"}, "does not read as JSON"},
        {"an HTML error page as an answer",
         {200, "<html><body><h1>Bad Gateway</h1></body></html>", {"Content-Type: text/html"}},
         "does not read as JSON"},
        {"an HTML error page with its status",
         {502, "<html><body>Bad Gateway</body></html>"},
         "the server answered 502"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The service is rebuilt as well, but the cache folder stays. An answer wrongly kept in
        // one case would therefore be found by the next.
        server.reset();
        serve([&](const std::string&) { return c.reply; });
        const auto found = lookUp();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->outcome, Outcome::failed);
        EXPECT_NE(found->why.find(c.why), std::string::npos) << found->why;
        clock.advanceBy(Milliseconds(1000));
    }
    // None of them was kept: the next lookup asks again.
    const std::size_t asked = server->seen().size();
    lookUp();
    EXPECT_EQ(server->seen().size(), asked + 1);
}

TEST_F(Lookup, AServerThatNeverAnswersIsGivenUpAfterTenSeconds)
{
    serve([](const std::string&) { return Reply{200, "", {}, true}; });
    std::optional<MusicBrainzLookup::Found> found;
    lookup->lookUp(disc, false, [&found](MusicBrainzLookup::Found f) { found = std::move(f); });
    ASSERT_TRUE(runUntil([&] { return server->seen().size() == 1; }));
    advanceTo(9999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(found);
    advanceTo(10000);
    // Checked without running the event loop: the wake at 10000 gives up the request and calls
    // back before it returns.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->outcome, Outcome::failed);
    EXPECT_EQ(found->why, "no answer within 10 s");
}

TEST_F(Lookup, TheCacheAnswersWithTheServerGoneAndLookUpAgainAsksIt)
{
    const std::string answer =
        discAnswer({release(firstRelease, "Low Tide", {medium(1, discLengths, "Tide", {disc.musicBrainz})})});
    serve([&](const std::string&) { return Reply{200, answer}; });
    ASSERT_EQ(lookUp()->outcome, Outcome::found);
    // Noted while the server exists, since the port was picked by the system and the same address
    // is needed once it is gone.
    const std::string base = server->base();
    server.reset(); // the port now refuses
    start(base);
    const auto cached = lookUp();
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->outcome, Outcome::found);
    EXPECT_EQ(cached->releases[0].titles.tracks[0].title, "Tide 1");
    // Asked again, the server that is gone is a failure.
    const auto again = lookUp(true);
    EXPECT_EQ(again->outcome, Outcome::failed);
}

TEST_F(Lookup, TheFrontCoverFollowsItsRedirectIntoTheCache)
{
    // The space after the last escape matters: a hex escape takes in every hex digit that follows,
    // so an "a" directly behind it would become part of the number.
    const std::string image = "\xFF\xD8\xFF\xE0 a small jpeg";
    serve([&](const std::string& target) {
        if (target == std::string("/release/") + firstRelease + "/front-500")
            return Reply{307, "", {"Location: /images/" + std::string(firstRelease) + "-500.jpg"}};
        if (target == std::string("/images/") + firstRelease + "-500.jpg") return Reply{200, image};
        return Reply{404, ""};
    });
    std::optional<std::string> path;
    lookup->frontCover(firstRelease, false, [&path](std::string p) { path = std::move(p); });
    ASSERT_TRUE(runUntil([&] { return path.has_value(); }));
    ASSERT_FALSE(path->empty());
    std::ifstream file(*path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), image);

    // The optional tells "not called yet" from "called with an empty path", which is how a release
    // without a cover is reported.
    std::optional<std::string> none;
    clock.advanceBy(Milliseconds(1000));
    lookup->frontCover(secondRelease, false, [&none](std::string p) { none = std::move(p); });
    ASSERT_TRUE(runUntil([&] { return none.has_value(); }));
    EXPECT_TRUE(none->empty());
}

} // namespace
} // namespace spindl::titles
