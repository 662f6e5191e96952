// A second start of the player hands its sheets to the one running on the
// bus and ends; the running player's refusal comes back as its one line.
#include "MprisFixture.h"

#include "app/Handover.h"

#include <QDir>

namespace spindl::qt::test {
namespace {

using app::Handover;

TEST_F(MprisOnTheBus, SheetsGoToThePlayerRunningOnTheBus)
{
    struct Case {
        const char* what;
        std::vector<std::string> sheets;
        SheetOpener::Placed placed;
        Handover expected;
        std::vector<std::string> opened; // what the running player was given
    };
    const std::string here = QDir::currentPath().toStdString();
    const std::vector<Case> cases{
        {"one sheet, behind the door", {"/music/Live: 1999/a.cue"}, SheetOpener::Placed::nextClose, Handover::taken,
         {"/music/Live: 1999/a.cue"}},
        {"a relative path from here", {"b c.cue"}, SheetOpener::Placed::loadedNow, Handover::taken,
         {here + "/b c.cue"}},
        {"a set, one by one", {"/m/a.cue", "/m/b.cue"}, SheetOpener::Placed::nextClose, Handover::taken,
         {"/m/a.cue", "/m/b.cue"}},
        {"refused: the rest not sent", {"/m/bad.cue", "/m/b.cue"}, SheetOpener::Placed::refused, Handover::refused,
         {"/m/bad.cue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opener.opened.clear();
        opener.outcome = {c.placed, c.placed == SheetOpener::Placed::refused ? "/m/bad.cue:2: no such file" : "ok"};
        std::string line;
        const Handover handed = onClientThread([&] { return app::handOver(c.sheets, line); });
        EXPECT_EQ(handed, c.expected);
        EXPECT_EQ(opener.opened, c.opened);
        EXPECT_EQ(line, c.expected == Handover::refused ? "/m/bad.cue:2: no such file" : "");
    }
}

TEST_F(MprisTest, WithNoPlayerOnTheBusThisOnePlays)
{
    std::string line;
    EXPECT_EQ(onClientThread([&] { return app::handOver({"/m/a.cue"}, line); }), Handover::noPlayer);
    EXPECT_TRUE(opener.opened.empty());
}

} // namespace
} // namespace spindl::qt::test
