#include "drive/disc/SourceSwitch.h"

#include "tests/support/ReadResults.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace spindl {
namespace {

// A source whose door moves at once, which notes its door commands, fills
// every read with its mark and says when it is destroyed.
class MarkedSource final : public DiscSource {
public:
    MarkedSource(std::byte mark, int tracks, std::vector<std::string>& log) : mark_(mark), log_(log)
    {
        for (int track = 0; track < tracks; ++track) toc_.tracks.push_back({track * 750, 750, true});
    }
    ~MarkedSource() override { log_.push_back(name() + " destroyed"); }

    TrayState tray() override { return open_ ? TrayState::open : TrayState::loaded; }
    const DiscToc* toc() override { return open_ ? nullptr : &toc_; }
    DiscInfo info() override { return {name(), "", "", "", {}}; }
    ReadResult read(std::int64_t, int, std::span<std::byte> out) override
    {
        std::fill(out.begin(), out.end(), mark_);
        return {};
    }
    bool openTray() override
    {
        log_.push_back(name() + " opens");
        open_ = true;
        return true;
    }
    bool closeTray() override
    {
        log_.push_back(name() + " closes");
        open_ = false;
        return true;
    }
    std::string lastError() const override { return name() + "'s error"; }
    std::uint64_t changesByHand() override { return byHand; }

    std::uint64_t byHand = 0; // what its tray saw a user's hands do

private:
    std::string name() const { return "source " + std::to_string(static_cast<int>(mark_)); }

    DiscToc toc_;
    const std::byte mark_;
    std::vector<std::string>& log_;
    bool open_ = false;
};

struct Bay {
    std::vector<std::string> log;
    SourceSwitch bay{source(1, 2)};

    std::unique_ptr<DiscSource> source(int mark, int tracks)
    {
        return std::make_unique<MarkedSource>(static_cast<std::byte>(mark), tracks, log);
    }
    // The mark of what a read gives, or -1 for no disc.
    int readMark()
    {
        std::vector<std::byte> out(cd::bytesPerSector);
        const ReadResult result = bay.read(0, 1, out);
        return result.noDisc ? -1 : static_cast<int>(out.front());
    }
    std::size_t tracks()
    {
        const DiscToc* toc = bay.toc();
        return toc ? toc->tracks.size() : 0;
    }
};

TEST(SourceSwitch, WithNoSourceNamedNextEveryCallGoesToThePlayingOne)
{
    Bay b;
    EXPECT_EQ(b.bay.tray(), TrayState::loaded);
    EXPECT_EQ(b.tracks(), 2u);
    EXPECT_EQ(b.readMark(), 1);
    EXPECT_EQ(b.bay.info().title, "source 1");
    EXPECT_TRUE(b.bay.openTray());
    EXPECT_EQ(b.bay.tray(), TrayState::open);
    EXPECT_TRUE(b.bay.closeTray());
    EXPECT_EQ(b.bay.lastError(), "source 1's error");
    EXPECT_EQ(b.log, (std::vector<std::string>{"source 1 opens", "source 1 closes"}));
}

// The opening sets the playing source aside with its own door left alone;
// the close takes up the next one, closing its door; the one set aside goes
// at the next look at the tray.
TEST(SourceSwitch, ACycleOfTheDoorTakesUpTheSourceNamedNext)
{
    Bay b;
    b.bay.switchAtNextDoor(b.source(2, 5));
    EXPECT_EQ(b.tracks(), 2u) << "nothing changes before the door moves";

    DiscSource* first = &b.bay.playing();
    EXPECT_TRUE(b.bay.openTray());
    EXPECT_EQ(b.bay.tray(), TrayState::open);
    EXPECT_EQ(b.bay.toc(), nullptr);
    EXPECT_EQ(b.bay.info().title, "");
    EXPECT_EQ(b.readMark(), -1);
    EXPECT_EQ(&b.bay.playing(), first);
    EXPECT_TRUE(b.log.empty()) << "source 1's door stays where it is";

    EXPECT_TRUE(b.bay.closeTray());
    EXPECT_NE(&b.bay.playing(), first);
    EXPECT_EQ(b.log, (std::vector<std::string>{"source 2 closes"})) << "set aside, not yet destroyed";
    EXPECT_EQ(b.bay.tray(), TrayState::loaded);
    EXPECT_EQ(b.log.back(), "source 1 destroyed");
    EXPECT_EQ(b.tracks(), 5u);
    EXPECT_EQ(b.readMark(), 2);

    // The next cycle is the new source's own.
    b.log.clear();
    b.bay.openTray();
    b.bay.closeTray();
    EXPECT_EQ(b.log, (std::vector<std::string>{"source 2 opens", "source 2 closes"}));
}

TEST(SourceSwitch, ACloseTakesUpTheSourceNamedWhileTheDoorWasOpen)
{
    Bay b;
    b.bay.openTray();
    b.bay.switchAtNextDoor(b.source(2, 3));
    b.bay.switchAtNextDoor(b.source(3, 4)); // the later one wins
    EXPECT_EQ(b.log.back(), "source 2 destroyed");
    b.bay.closeTray();
    EXPECT_EQ(b.bay.tray(), TrayState::loaded);
    EXPECT_EQ(b.tracks(), 4u);
    EXPECT_EQ(b.log, (std::vector<std::string>{"source 1 opens", "source 2 destroyed", "source 3 closes",
                                               "source 1 destroyed"}));
}

// The window's thread names sources and asks which plays while door cycles
// run on another thread (run under ThreadSanitizer by the test command).
// The window follows the count: a source coming in goes on from it, and
// nothing a source set aside sees counts.
TEST(SourceSwitch, ChangesByHandGoOnAcrossASwitch)
{
    std::vector<std::string> log;
    auto first = std::make_unique<MarkedSource>(std::byte{1}, 2, log);
    MarkedSource& one = *first;
    SourceSwitch bay(std::move(first));
    one.byHand = 2;
    bay.tray();
    EXPECT_EQ(bay.changesByHand(), 2u);

    auto second = std::make_unique<MarkedSource>(std::byte{2}, 3, log);
    MarkedSource& two = *second;
    bay.switchAtNextDoor(std::move(second));
    ASSERT_TRUE(bay.openTray());
    one.byHand = 5; // set aside
    bay.tray();
    EXPECT_EQ(bay.changesByHand(), 2u);
    ASSERT_TRUE(bay.closeTray());
    bay.tray();
    EXPECT_EQ(bay.changesByHand(), 2u);
    two.byHand = 1;
    bay.tray();
    EXPECT_EQ(bay.changesByHand(), 3u);
}

TEST(SourceSwitch, SourcesAreNamedWhileTheDoorMovesOnAnotherThread)
{
    // A log each: a source's door moves on one thread, it may be destroyed on the other.
    std::vector<std::vector<std::string>> logs(101);
    std::vector<std::unique_ptr<DiscSource>> sources;
    for (int mark = 0; mark < 100; ++mark)
        sources.push_back(std::make_unique<MarkedSource>(static_cast<std::byte>(mark), 1, logs[mark]));
    SourceSwitch bay(std::make_unique<MarkedSource>(std::byte{200}, 1, logs[100]));
    std::thread door([&] {
        for (int cycle = 0; cycle < 100; ++cycle) {
            bay.openTray();
            bay.closeTray();
        }
    });
    for (auto& source : sources) {
        bay.switchAtNextDoor(std::move(source));
        [[maybe_unused]] DiscSource& playing = bay.playing();
    }
    door.join();
    EXPECT_EQ(bay.tray(), TrayState::loaded);
}

} // namespace
} // namespace spindl
