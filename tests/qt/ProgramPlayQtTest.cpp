// One whole programmed play in the real window on a short disc: the program
// button and the track cells are clicked, the real program timer plays the
// picks one after the other as the drive stops, and the end of the list
// brings the window back to the stopped state.
#include "DriveFixture.h"

#include <QPalette>

namespace spindl::qt::test {
namespace {

// Short tracks keep the whole run to a few ticks of the 2 s program timer.
class ProgramPlayQtTest : public QtDriveTest {
public:
    ProgramPlayQtTest() : QtDriveTest({"0:01", "0:03", "0:01"}) {}

    // The cells whose text shows red, by index.
    std::vector<int> redCells()
    {
        std::vector<int> red;
        for (int cell = 0; cell < Form1::trackCells; ++cell) {
            if (widget<QLabel>(form.lbl1[cell])->palette().color(QPalette::WindowText) == QColor(255, 0, 0))
                red.push_back(cell);
        }
        return red;
    }
};

TEST_F(ProgramPlayQtTest, PicksPlayInTurnAndTheEndOfTheListStops)
{
    start();

    // What the window shows as each programmed play is sent.
    struct Play {
        std::string command;
        bool replyWanted = true;
        QString status;
        std::vector<int> redCells;
    };
    std::vector<Play> plays;
    recorder.onCall = [&](const RecordingMci::Call& call) {
        if (call.command.starts_with("play cdaudio from"))
            plays.push_back({call.command, call.replyWanted, shownText(form.lblds), redCells()});
    };

    std::vector<std::string> boxes;
    {
        ModalBoxCloser closer;
        click(form.cmd_prog);
        boxes = closer.closed;
    }
    EXPECT_EQ(boxes, std::vector<std::string>{"Program Tracks|Select tracks by clicking the TrackBar.\n\nClick the "
                                              "End Program button to play."});
    ASSERT_TRUE(form.ProgramFlag);
    EXPECT_EQ(widget<QPushButton>(form.cmd_prog)->text(), QStringLiteral("End Program"));
    EXPECT_FALSE(widget<QPushButton>(form.Command1)->isEnabled());
    EXPECT_TRUE(shown(form.lbl_prog));
    EXPECT_TRUE(shown(form.lbl_cue));

    ModalBoxCloser unexpectedBoxes;
    const std::size_t beforePicks = recorder.calls().size();
    click(form.lbl1[2]);
    click(form.lbl1[0]);
    EXPECT_EQ(shownText(form.lbl_cue), QStringLiteral("C u e:  3 1"));
    for (std::size_t i = beforePicks; i < recorder.calls().size(); ++i)
        EXPECT_TRUE(recorder.calls()[i].command.starts_with("status")) << "a pick sends nothing of its own";

    click(form.cmd_prog);
    EXPECT_EQ(widget<QPushButton>(form.cmd_prog)->text(), QStringLiteral("Program"));
    EXPECT_TRUE(window.timerFor(form.Timer3)->isActive());

    // A cell click during the programmed play is ignored: no jump to track 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plays.empty(); }, 5000));
    click(form.lbl1[1]);

    // The bound only guards against a hang; the run takes about 6 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.ProgramFlag; }, 15000)) << "the programmed play did not end";

    ASSERT_EQ(plays.size(), 2u);
    // The disc's last track plays to the end of the disc, the others to the
    // start of the next track.
    EXPECT_EQ(plays[0].command, "play cdaudio from 3");
    EXPECT_EQ(plays[1].command, "play cdaudio from 1 to 2:00:00:00");
    const std::vector<int> marked[] = {{2}, {0}};
    for (std::size_t i = 0; i < plays.size(); ++i) {
        SCOPED_TRACE(plays[i].command);
        EXPECT_FALSE(plays[i].replyWanted);
        EXPECT_EQ(plays[i].status, QStringLiteral("Disk Status: Playing"));
        EXPECT_EQ(plays[i].redCells, marked[i]);
    }

    // Each play follows a tick that found the drive stopped and read the
    // track count; the end of the list stops the drive.
    const auto& calls = recorder.calls();
    std::size_t from = 0;
    std::size_t firstPlay = calls.size();
    for (const Play& play : plays) {
        SCOPED_TRACE(play.command);
        const std::size_t at = find(play.command, from);
        ASSERT_LT(at, calls.size());
        ASSERT_GE(at, 2u);
        EXPECT_EQ(calls[at - 2].command, "status cdaudio mode");
        EXPECT_EQ(calls[at - 2].reply, "stopped");
        EXPECT_EQ(calls[at - 1].command, "status cdaudio number of tracks");
        EXPECT_EQ(calls[at - 1].reply, "3");
        firstPlay = std::min(firstPlay, at);
        from = at + 1;
    }
    const std::size_t stop = find("stop cdaudio", firstPlay);
    EXPECT_LT(stop, calls.size());
    EXPECT_GE(stop, from) << "the drive was stopped only at the end of the list";
    // The stop action then returns to the start of the track it stopped on.
    EXPECT_GT(find("seek cdaudio to", firstPlay, true), stop) << "the cell click moved the drive";

    EXPECT_EQ(drive.mode(), "stopped");
    EXPECT_EQ(shownText(form.lblds), QStringLiteral("Disk Status: Stopped"));
    EXPECT_EQ(widget<QPushButton>(form.cmd_prog)->text(), QStringLiteral("Program"));
    EXPECT_FALSE(form.ProgramFlag);
    EXPECT_FALSE(window.timerFor(form.Timer3)->isActive());
    EXPECT_FALSE(shown(form.lbl_prog));
    EXPECT_FALSE(shown(form.lbl_cue));
    EXPECT_TRUE(widget<QPushButton>(form.Command1)->isEnabled());
    EXPECT_EQ(unexpectedBoxes.closed, std::vector<std::string>{});
}

} // namespace
} // namespace spindl::qt::test
