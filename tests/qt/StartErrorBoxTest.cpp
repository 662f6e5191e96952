// A source refused at start: the box a file manager's user sees.
#include "DriveFixture.h"

#include "app/StartError.h"

namespace spindl::qt::test {
namespace {

TEST(StartError, TheBoxShowsWhenADisplayIsNamedAndStandardErrorIsNoTerminal)
{
    const struct {
        bool display;
        bool terminal;
        bool box;
    } cases[] = {
        {true, false, true},
        {true, true, false},
        {false, false, false},
        {false, true, false},
    };
    // Both inputs go through all four combinations, and either a missing display or a terminal is
    // enough to rule the box out.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "display " << c.display << ", terminal " << c.terminal);
        EXPECT_EQ(app::showsStartErrorInABox(c.display, c.terminal), c.box);
    }
}

TEST(StartError, TheBoxShowsTheOneLineWithAnOkButton)
{
    // Declared before the call so that it is in place when the modal box opens.
    ModalBoxCloser closer;
    app::showStartError("/music/a.cue:3: 48000 Hz is not a CD's 44100 Hz");
    // The whole list is compared, so a second box fails too.
    EXPECT_EQ(closer.closed, std::vector<std::string>{"SPINDL|/music/a.cue:3: 48000 Hz is not a CD's 44100 Hz"});
}

} // namespace
} // namespace spindl::qt::test
