/*
 * Runs a TitleKeeper against a simulated clock, a table in place of the network and a folder of
 * its own on disk. A load may lead through MusicBrainzLookup and WebService to TableClient, which
 * holds each request until settle hands out the answers and wakes the service. The tests then look
 * at the titles and cover shown, the URLs asked, the lines said and the files left in the folder.
 * Because nothing is answered before settle, the state while a lookup is under way can be seen
 * too.
 */
#include "titles/TitleKeeper.h"

#include "drive/CdFormat.h"
#include "platform/UserFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

namespace spindl::titles {
namespace {

// The network as a table: each URL's answer, given out when the test says.
class TableClient final : public HttpClient {
public:
    // Never calls done from within get, so a caller has its request number before any answer
    // arrives. Numbers start at 1 and are not reused.
    std::uint64_t get(const std::string& url, const std::string&, Done done) override
    {
        asked.push_back(url);
        pending_[next_] = {url, std::move(done)};
        return next_++;
    }
    void abort(std::uint64_t request) override { pending_.erase(request); }

    void answerAll()
    {
        // The batch is taken out first because a callback may ask for more, which adds to pending_
        // during the loop. Such a request waits for the next call.
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& [id, request] : pending) {
            const auto answer = answers.find(request.first);
            // A URL missing from the table is answered with 404, which differs from a failed
            // connection: that one is status 0 with an error text.
            request.second(answer != answers.end() ? answer->second : HttpResponse{404, "", "", ""});
        }
    }

    std::map<std::string, HttpResponse> answers;
    std::vector<std::string> asked;

private:
    std::map<std::uint64_t, std::pair<std::string, Done>> pending_;
    std::uint64_t next_ = 1;
};

// A name in the table alone: no request leaves the TableClient.
constexpr const char* base = "http://mb.test";
constexpr const char* releaseId = "0b5c1c1e-1111-4000-8000-000000000001";

LoadedDisc disc(DiscKind kind, std::vector<std::string> titles, bool coverBeside = false)
{
    LoadedDisc loaded;
    // Every disc made here has the same two tracks of 200 and 240 seconds, hence the same
    // identity, whatever its kind and titles. The lengths match those in answerFor.
    loaded.toc = *tocOfLengths({"3:20", "4:00"});
    loaded.kind = kind;
    loaded.coverBeside = coverBeside;
    for (std::string& title : titles) loaded.info.tracks.push_back({std::move(title), {}, {}, {}});
    return loaded;
}

std::string answerFor(const DiscIdentity& identity)
{
    // One release on one medium that carries the disc's own id. The text ends by closing the
    // releases array and the outer object with its last two characters, which the test of a chosen
    // release relies on.
    return R"({"id":")" + identity.musicBrainz + R"(","releases":[{"id":")" + releaseId +
           R"(","title":"Found","artist-credit":[{"name":"Band"}],"cover-art-archive":{"front":true},
              "media":[{"position":1,"discs":[{"id":")" +
           identity.musicBrainz + R"("}],
              "tracks":[{"title":"Found One","length":200000},{"title":"Found Two","length":240000}]}]}]})";
}

class Keeper : public ::testing::Test {
protected:
    Keeper()
    {
        // The process id keeps test processes running side by side out of each other's folder. It
        // is emptied first in case an earlier run with the same id left files.
        folder = std::filesystem::temp_directory_path() / ("spindl-keeper-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        WebService::Options options;
        options.cacheDirectory = (folder / "cache").string();
        // The service asks to be woken after a delay; the fixture ignores its length and only
        // notes that a wake is due, which settle carries out.
        web.emplace(
            client, clock, [this](Milliseconds) { due = true; }, options);
        lookup.emplace(*web, MusicBrainzLookup::Bases{base, base});
        identity = *identify(disc(DiscKind::cd, {}).toc);
        client.answers[discIdUrl(base, identity)] = {200, answerFor(identity), "", ""};
        client.answers[frontCoverUrl(base, releaseId)] = {200, "jpeg", "", ""};
    }
    ~Keeper() override { std::filesystem::remove_all(folder); }

    TitleKeeper& keeper()
    {
        // Built on first use and then kept, so a test that loads several discs does so on one
        // keeper with its state carried over.
        if (!kept) {
            kept.emplace(&*lookup, TitleKeeper::Options{(folder / "discs").string(), true,
                                                        [this](const std::string& line) { said.push_back(line); }});
            kept->addListener([this] { ++changes; });
        }
        return *kept;
    }

    // Lets the network answer and time pass until nothing is left to do.
    void settle()
    {
        // Several rounds are needed because requests follow from answers: the cover's URL contains
        // a release id that is known only once the disc id has been answered.
        for (int round = 0; round < 10; ++round) {
            clock.advanceBy(Milliseconds(1000));
            if (due) {
                // Reset before wake, since wake may ask for another one; clearing the flag
                // afterwards would lose that request.
                due = false;
                web->wake();
            }
            client.answerAll();
        }
    }

    std::filesystem::path folder;
    SimulatedClock clock;
    TableClient client;
    // The lookup is built on web and the keeper on the lookup. Members are destroyed in reverse
    // order, so each goes before what it was built on.
    std::optional<WebService> web;
    std::optional<MusicBrainzLookup> lookup;
    std::optional<TitleKeeper> kept;
    DiscIdentity identity;
    bool due = false;
    int changes = 0;
    std::vector<std::string> said;
};

TEST_F(Keeper, WhatIsLookedUpAndWhatShows)
{
    const struct {
        const char* what;
        LoadedDisc disc;
        std::vector<std::string> asked;
        std::string firstTitle;
        bool cover;
    } cases[] = {
        {"a CD without CD-Text: its titles and cover from MusicBrainz",
         disc(DiscKind::cd, {}),
         {discIdUrl(base, identity), frontCoverUrl(base, releaseId)},
         "Found One",
         true},
        {"a sheet that names its tracks, no cover beside it: looked up for the cover alone",
         disc(DiscKind::sheet, {"Own One", "Own Two"}),
         {discIdUrl(base, identity), frontCoverUrl(base, releaseId)},
         "Own One",
         true},
        {"a sheet that names its tracks with a cover beside it: not looked up",
         disc(DiscKind::sheet, {"Own One", "Own Two"}, true),
         {},
         "Own One",
         false},
        {"a built-in disc: never looked up", disc(DiscKind::builtIn, {}), {}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one disc identity and so the same URLs. Without emptying the folder, an
        // answer cached in one case could stand in for a request the next one expects.
        std::filesystem::remove_all(folder);
        client.asked.clear();
        keeper().load(c.disc);
        settle();
        EXPECT_EQ(client.asked, c.asked);
        EXPECT_EQ(keeper().shown().titles.tracks[0].title, c.firstTitle);
        EXPECT_EQ(!keeper().cover().empty(), c.cover);
    }
}

TEST_F(Keeper, ALookupThatFailsIsSaidOnceAndTheNextLoadTriesAgain)
{
    client.answers[discIdUrl(base, identity)] = {0, "", "", "Connection refused"};
    keeper().load(disc(DiscKind::cd, {}));
    // The client has not answered yet, so the lookup must still be open here.
    EXPECT_EQ(keeper().lookup(), TitleKeeper::Lookup::asking);
    settle();
    EXPECT_EQ(keeper().lookup(), TitleKeeper::Lookup::failed);
    EXPECT_EQ(said, (std::vector<std::string>{"no titles from MusicBrainz for this disc: Connection refused"}));
    EXPECT_EQ(keeper().shown().source, Source::none);

    client.answers[discIdUrl(base, identity)] = {200, answerFor(identity), "", ""};
    // Taking the disc out and putting it in again starts a new lookup, which must reach the
    // network: the failure may not be remembered as the disc's answer.
    keeper().load(std::nullopt);
    keeper().load(disc(DiscKind::cd, {}));
    settle();
    EXPECT_EQ(keeper().lookup(), TitleKeeper::Lookup::found);
    EXPECT_EQ(keeper().shown().source, Source::musicBrainz);
    // Still the one line from the failure; a lookup that succeeds says nothing.
    EXPECT_EQ(said.size(), 1u);
}

TEST_F(Keeper, TheUsersTitlesAreSavedReadBackAndAFileThatDoesNotReadIsSetAside)
{
    keeper().load(disc(DiscKind::sheet, {"Own One", "Own Two"}, true));
    OwnTitles entered;
    entered.album = "Mine";
    // Track 1 is entered just as the sheet has it, so it stays the sheet's below while track 2
    // becomes the user's.
    entered.tracks = {{1, "Own One"}, {2, "My Two"}};
    std::string error;
    const int before = changes;
    ASSERT_TRUE(keeper().save(entered, error)) << error;
    EXPECT_GT(changes, before);
    EXPECT_EQ(keeper().shown().titles.title, "Mine");
    EXPECT_EQ(keeper().shown().tracks[1], Source::yours);
    EXPECT_EQ(keeper().shown().tracks[0], Source::sheet);

    // The next insert of the disc shows them again.
    keeper().load(std::nullopt);
    keeper().load(disc(DiscKind::sheet, {"Own One", "Own Two"}, true));
    EXPECT_EQ(keeper().shown().titles.tracks[1].title, "My Two");

    const std::string path = (folder / "discs" / (identity.musicBrainz + ".json")).string();
    // The temporary stream closes at the end of this statement, so the damaged text is on disk
    // before the next load reads it.
    std::ofstream(path) << "{\"album\": \"cut off";
    keeper().load(disc(DiscKind::sheet, {"Own One", "Own Two"}, true));
    EXPECT_EQ(keeper().shown().titles.tracks[1].title, "Own Two");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(path + ".unreadable"));
    // An ASSERT because the next line reads said[0], which must exist.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("do not read"), std::string::npos);
    // Saved anew, it never overwrites the file set aside.
    ASSERT_TRUE(keeper().save(entered, error)) << error;
    // Damages the newly saved file as well. The name ending in .unreadable is taken by now, so
    // this one has to get a number.
    std::ofstream(path) << "[]";
    keeper().load(disc(DiscKind::sheet, {"Own One", "Own Two"}, true));
    EXPECT_TRUE(std::filesystem::exists(path + ".unreadable-2"));
}

TEST_F(Keeper, ACrashBetweenWriteAndRenameKeepsTheOldTitles)
{
    keeper().load(disc(DiscKind::sheet, {"Own One", "Own Two"}, true));
    OwnTitles entered;
    entered.album = "Saved Before";
    std::string error;
    ASSERT_TRUE(keeper().save(entered, error)) << error;
    const std::string path = (folder / "discs" / (identity.musicBrainz + ".json")).string();

    // A process that dies with the new file written in full, before the rename.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into gtest: it would run the remaining tests a second time, and
    // the fixture's destructor would delete the folder the parent still uses. _exit ends it
    // without destructors or exit handlers.
    if (child == 0) {
        std::string childError;
        // The callback runs once the new content is written and before the rename, so exiting
        // there with 0 leaves the old file in place. Should replaceFile return instead, the exit
        // code is 1.
        replaceFile(path, "{\"album\": \"Never Saved\"}", childError, [] { ::_exit(0); });
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Proves the child stopped inside the callback; otherwise the checks below could pass without
    // the crash having been staged.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    keeper().load(disc(DiscKind::sheet, {"Own One", "Own Two"}, true));
    EXPECT_EQ(keeper().shown().titles.title, "Saved Before");
    // What the crash left beside the file is neither read as titles nor reported.
    EXPECT_TRUE(said.empty());
    // The next save still works beside what the crash left.
    entered.album = "Saved After";
    ASSERT_TRUE(keeper().save(entered, error)) << error;
    keeper().load(disc(DiscKind::sheet, {"Own One", "Own Two"}, true));
    EXPECT_EQ(keeper().shown().titles.title, "Saved After");
}

TEST_F(Keeper, AChosenReleaseIsRememberedForTheDisc)
{
    const std::string other = "0b5c1c1e-2222-4000-8000-000000000002";
    std::string two = answerFor(identity);
    // Cuts the answer from the release's opening brace to the end; dropping the last two
    // characters then leaves the release object alone. The copy gets another id, 36 characters
    // like the first, and another title for track 1, and goes in behind the original within the
    // releases array.
    const std::string firstRelease = two.substr(two.find("{\"id\":\"" + std::string(releaseId)));
    std::string second = firstRelease.substr(0, firstRelease.size() - 2);
    second.replace(second.find(releaseId), 36, other);
    second.replace(second.find("Found One"), 9, "Other One");
    two.insert(two.size() - 2, "," + second);
    client.answers[discIdUrl(base, identity)] = {200, two, "", ""};
    keeper().load(disc(DiscKind::cd, {}));
    settle();
    ASSERT_EQ(keeper().releases().size(), 2u);
    EXPECT_EQ(keeper().shown().titles.tracks[0].title, "Found One");
    // An index from 0 into releases(), so this is the second one. Its titles show at once, without
    // another round of settle.
    keeper().choose(1);
    EXPECT_EQ(keeper().shown().titles.tracks[0].title, "Other One");
    // Loading again would fall back to the first release if the choice lived only in the titles on
    // show.
    keeper().load(disc(DiscKind::cd, {}));
    settle();
    EXPECT_EQ(keeper().chosen(), 1u);
    EXPECT_EQ(keeper().shown().release, other);
}

} // namespace
} // namespace spindl::titles
