#pragma once

#include "device/DeviceChannel.h"
#include "device/PlayerState.h"
#include "platform/Clock.h"
#include "platform/MciService.h"
#include "platform/RandomSource.h"
#include "platform/Toolkit.h"
#include "ui/Controls.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spindl {

// The platform services a window is built on; nothing is global.
struct Services {
    MciService& mci;
    Toolkit& toolkit;
    RandomSource& random;
    Clock& clock;
};

// The player's one window: its controls (created with the values in
// Form1Layout.cpp), the shared player state, and the event handlers, which
// are defined in the folder of their subsystem.
class Form1 : public PlayerState {
public:
    static constexpr int trackCells = 30;

    explicit Form1(Services services);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // --- Controls, in creation order -------------------------------------
    CommandButton cmd_rep;
    Timer Timer3;
    CommandButton cmd_prog;
    Timer ShuffleTimer;
    Timer Timer2;
    CommandButton cmd_shuf;
    CommandButton cmd_rand;
    std::array<PictureBox, trackCells> Picture1;
    std::array<Label, trackCells> lbl1;
    CommandButton Command10;
    Timer Timer1;
    CommandButton Command2;
    CommandButton Command11;
    CommandButton Command1;
    CommandButton Command9;
    CommandButton Command8;
    CommandButton Command7;
    CommandButton Command6;
    CommandButton Command5;
    CommandButton Command4;
    CommandButton Command3;
    Label lbl_rep;
    Label lbl_cue;
    Label lbl_prog;
    Label lbl_shuf;
    Label lbl_rand;
    Shape Shape22;
    Label lbldoor;
    Label lblds;
    Label lblsr;
    Label lblsf;
    Label Label7;
    Label lblet5;
    Label lblsl4;
    Label Label6;
    Label Label5;
    Label Label4;
    Label Label3;
    Label Label2;

    // Window properties.
    static constexpr std::string_view title = "Spindle 2";
    static constexpr Twips clientArea{1545, 1815, 5655, 3600}; // left/top on screen, width/height
    static constexpr Rgb backColor = colors::darkRed;

    // Every control in creation order; cells as Picture1(0..29), then lbl1(0..29).
    std::vector<Control*> controls();
    // The four timers.
    std::array<Timer*, 4> timers() { return {&Timer3, &ShuffleTimer, &Timer2, &Timer1}; }
    // Controls that take keyboard focus, in tab order (hidden or disabled
    // ones are skipped by the binding).
    std::vector<Control*> tabOrder();

    // --- Entry points for a binding ---------------------------------------
    // Runs the load event (start-up). Ticks are withheld until it returns.
    void load();
    // A binding calls this on the window thread each time a tick of one of
    // timers() falls due, from its event loop or nested in a handler that
    // lets events through. The tick runs unless it is withheld:
    //  - while `timer` is disabled;
    //  - while a modal box is open: the tick is dropped, and `timer` starts
    //    its interval again once the box has closed;
    //  - before start-up has finished;
    //  - while a tick of the same timer still runs (it never re-enters).
    // Withheld ticks are gone; none is made up later.
    void deliverTick(Timer& timer);

    // --- Handlers -----------------------------------------------------------
    void Form_Load();
    void Timer1_Timer();
    void SetTrackDisplay(std::string_view RetString);
    void GoToTrack(int lblcap);
    void lbl1_Click(int Index);

    void Command1_Click();
    void Command2_Click();
    void Command5_Click();
    void Command11_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_MouseDown();
    void Command8_MouseUp();
    void Command9_MouseDown();
    void Command9_MouseUp();
    void Command10_Click();
    void Command4_MouseDown();
    void Command4_Click();
    void Command3_MouseDown();
    void Command3_Click();

    void cmd_prog_Click();
    void Timer3_Timer();
    void cmd_shuf_Click();
    void ShuffleTimer_Timer();
    void cmd_rand_Click();
    void Timer2_Timer();
    void cmd_rep_Click();

    // The error report after a failed command.
    void Doink();

    // --- For controls outside the window ------------------------------------
    // What a remote control (the desktop's media controls) asks of the
    // window's program, and its one move of its own. The queries send
    // nothing and change nothing; they may be asked at any time.

    // The play mode that starts the next play by itself when a play ends:
    // the A-B repeat while its passes run (from its second click to its
    // third), else shuffle, random, or a program whose selection has ended.
    enum class PlayMode { none, program, shuffle, random, repeat };
    PlayMode playMode() const;
    // The window says the disc is paused, so that Play resumes it; next,
    // previous and first track leave it so.
    bool paused() const;
    // A search press is in its wait: the disc plays on while the button is
    // held, and from the search's target once it has been let go.
    bool searching() const;
    // Moves the drive to `frame` frames into track `track` and plays on from
    // there, as a search ends: "stop cdaudio", "seek cdaudio to tt:mm:ss:ff",
    // then the play action. The stop and the seek ask for no reply and are
    // not reported. The caller keeps the place within the track; on the
    // window's thread, as the window's input.
    void seekWithinTrack(int track, std::int64_t frame);

private:
    // Shows a modal box. Ticks that fall due meanwhile are dropped and those
    // timers start their interval again once it is closed; the others keep
    // their phase.
    void showMessage(std::string_view title, std::string_view text);
    // Between two polls of the drive's mode in a wait that takes no events:
    // waits without input until the drive foresees a change of its mode, at
    // most 250 ms, or for `whenUnforeseen` when it cannot tell.
    void pauseBeforeNextPoll(Milliseconds whenUnforeseen);
    // The failure idiom: a nonzero result shows the error report.
    void report(std::uint32_t result)
    {
        if (result != 0) Doink();
    }
    // The error reports of one run of a handler: one for every failed
    // command, or at most one for the whole run.
    struct RunReports {
        bool atMostOne;
        bool shown = false;
    };
    void report(std::uint32_t result, RunReports& run)
    {
        if (result == 0 || (run.atMostOne && run.shown)) return;
        run.shown = true;
        Doink();
    }
    // Marking rule: cells 0 to trackCount - 1 yellow, then track's cell red.
    void markTrack(int track, int trackCount);
    // Sets the window's event table: which event runs which handler.
    void connectEvents();

    // Helpers of play, pause and stop.
    // The play command of one track of a mode, as playModeTrack and next
    // and previous in a mode send it.
    static std::string modePlayCommand(int track, int trackCount);
    void endRandomMode();  // Timer2 stopped, RandomFlag false, lbl_rand hidden
    void endShuffleMode(); // ShuffleTimer stopped, ShuffleFlag false, lbl_shuf hidden, ShufflePos 0
    // Asks for the disc's length and track count and shows them; `reply`
    // then holds the track count.
    void showDiscFigures(ReplyBuffer& reply, RunReports& reports);
    // The stop action. Start-up reports every failed command; a click or a
    // tick that runs it gets at most one report, however many fail (a drive
    // with its door open refuses all five).
    void stopAction(RunReports reports);
    // Disables the close-door button unless the window has the door open.
    void disableCloseDoor();
    // Starts the status refresh unless the window has the door open (no disc
    // can play then, and every tick would fail).
    void startRefresh();

    // Helpers of the transport handlers.
    // The wait of a search press: passes until the drive reports stopped,
    // or cannot report it (open, not ready, paused, a failed query);
    // returns the seconds counted.
    int countSearchSeconds(Label& readOut, std::string_view captionPrefix, ReplyBuffer& reply);
    // Polls the mode while `reply` says "not ready", up to a bound.
    void waitWhileNotReady(ReplyBuffer& reply);
    // Sends "set cdaudio audio all on" (or off), with `reply` when given,
    // and returns the drive's result. MuteFlag says whether the drive's
    // audio is off, so it moves only when the drive accepted the command.
    std::uint32_t switchAudio(bool on, ReplyBuffer* reply = nullptr);

    // Helpers of the play-mode handlers.
    // The program branch of a cell click: appends track Index + 1 while a
    // selection is open.
    void selectProgramTrack(int Index);
    // Plays one track of a mode, to the end of the disc for the disc's last
    // track, otherwise to the start of the next track; shows "Playing" and
    // marks the track.
    void playModeTrack(int track, int trackCount);
    // The transport buttons of shuffle and random mode: play, pause, first
    // track and the door off; the searches and mute on.
    void setAutoPlayButtons();
    // The shuffle draw: positions 1 to `tracks` of the order get the tracks
    // 1 to `tracks` in a random order; shows "Shuffling Tracks".
    void drawShuffleOrder(int tracks);
    // The track for one position of the draw: drawn again while it already
    // stands at an earlier position.
    int drawShuffleTrack(int position, int tracks);
    // How long the wait for the end of a pass may last: the stretch's length
    // plus a margin. Across tracks it asks the drive for the lengths of the
    // tracks the stretch spans.
    Milliseconds repeatPassBound(ReplyBuffer& reply);
    // One pass of the A-B repeat: the points cut to 11 characters, the
    // stretch played, its wait (at most `bound`), then the window's events
    // let through.
    void playRepeatPass(ReplyBuffer& reply, Milliseconds bound);
    // The wait of a pass, handling no events: true once the drive reports
    // stopped; false when it cannot report it (a failed query, the door open,
    // not ready, paused) or `bound` has passed since `started`.
    bool waitForRepeatPassEnd(Milliseconds started, Milliseconds bound, ReplyBuffer& reply);

    Services services_;
    DeviceChannel device_;
    bool loaded_ = false;
    int modalDepth_ = 0;
    // A search press is in its wait: only then does a release stop the
    // drive. A release that comes after the press has played on (its wait
    // ended by a pause, the door, a failing drive) would stop a drive the
    // window shows playing.
    bool searchWaiting_ = false;
    // By the index in timers(): a tick of the timer is running; a tick of the
    // timer fell due while a box was open.
    std::array<bool, 4> ticking_{};
    std::array<bool, 4> droppedInBox_{};
};

} // namespace spindl
