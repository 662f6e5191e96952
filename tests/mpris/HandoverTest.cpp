// A second start of the player hands what it was given to the one running
// on the bus and ends; the running player's refusal comes back as its one
// line; given nothing, it raises the running player's window.
#include "MprisFixture.h"

#include "app/Handover.h"

#include <QDir>

namespace spindl::qt::test {
namespace {

using app::Handover;
using app::SourceChoice;

TEST_F(MprisOnTheBus, SourcesGoToThePlayerRunningOnTheBusAsFileUris)
{
    struct Case {
        const char* what;
        SourceChoice choice;
        bool refused;
        std::vector<std::string> opened; // what the running player was given
    };
    const std::string here = QDir::currentPath().toStdString();
    const auto images = [](std::vector<std::string> paths) {
        return SourceChoice{SourceChoice::Kind::images, "", std::move(paths)};
    };
    const std::vector<Case> cases{
        {"one sheet", images({"/music/Live: 1999/a b.cue"}), false, {"file:///music/Live%3A%201999/a%20b.cue"}},
        {"a relative path, from here", images({"b.cue"}), false, {"file://" + here + "/b.cue"}},
        {"a Latin-1 name", images({"/m/caf\xE9.flac"}), false, {"file:///m/caf%E9.flac"}},
        {"a set, in one call", images({"/m/a.cue", "/m/b"}), false, {"file:///m/a.cue", "file:///m/b"}},
        {"a drive", SourceChoice{SourceChoice::Kind::drive, "/dev/sr1", {}}, false, {"file:///dev/sr1"}},
        {"refused", images({"/m/bad.cue"}), true, {"file:///m/bad.cue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opener.opened.clear();
        opener.outcome = {!c.refused, c.refused ? "/m/bad.cue:2: no such file" : "playing"};
        std::string line;
        const Handover handed = onClientThread([&] { return app::handOver(&c.choice, line); });
        EXPECT_EQ(handed, c.refused ? Handover::refused : Handover::taken);
        EXPECT_EQ(opener.opened, std::vector<std::vector<std::string>>{c.opened});
        EXPECT_EQ(line, c.refused ? "/m/bad.cue:2: no such file" : "");
    }
}

// Given nothing, or the built-in discs or auto, the second start raises the
// running player's window and hands nothing over.
TEST_F(MprisOnTheBus, WithNoSourceTheRunningPlayersWindowComesToTheFront)
{
    EXPECT_TRUE(property(root, "CanRaise").toBool());
    const SourceChoice builtIn{SourceChoice::Kind::builtIn, "", {}};
    const SourceChoice automatic{};
    for (const SourceChoice* choice : {static_cast<const SourceChoice*>(nullptr), &builtIn, &automatic}) {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        window.showMinimized();
        std::string line;
        EXPECT_EQ(onClientThread([&] { return app::handOver(choice, line); }), Handover::taken);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_FALSE(window.isMinimized());
    }
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(MprisTest, WithNoPlayerOnTheBusThisOnePlays)
{
    std::string line;
    const SourceChoice choice{SourceChoice::Kind::images, "", {"/m/a.cue"}};
    EXPECT_EQ(onClientThread([&] { return app::handOver(&choice, line); }), Handover::noPlayer);
    EXPECT_EQ(onClientThread([&] { return app::handOver(nullptr, line); }), Handover::noPlayer);
    EXPECT_TRUE(opener.opened.empty());
}

} // namespace
} // namespace spindl::qt::test
