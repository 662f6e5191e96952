#include "tools/soak/Generator.h"

#include "tools/headless_player/HeadlessPlayer.h"
#include "tools/scenario/Scenario.h"

#include <random>
#include <string_view>
#include <vector>

namespace spindl::soak {

namespace {

// The window's controls by kind, named as scenarios name them.
struct ControlNames {
    std::vector<std::string> buttons; // every button but cmd_rep
    std::vector<std::string> cells;   // lbl1(0) to lbl1(29)
    std::vector<std::string> others;  // boxes, labels, the shape and the timers
};

const ControlNames& controlNames()
{
    static const ControlNames names = [] {
        ControlNames found;
        HeadlessPlayer player;
        for (Control* control : player.form.controls()) {
            const std::string& name = control->name();
            if (name == "cmd_rep") continue;
            if (control->kind() == ControlKind::CommandButton)
                found.buttons.push_back(name);
            else if (name.starts_with("lbl1("))
                found.cells.push_back(name);
            else
                found.others.push_back(name);
        }
        return found;
    }();
    return names;
}

// Commands that fail by their start; "" is every command.
// clang-format off
constexpr std::string_view failingPrefixes[] = {
    "status cdaudio mode", "status cdaudio number of tracks", "status cdaudio position",
    "status cdaudio current track", "status cdaudio length", "status cdaudio", "stop cdaudio", "play cdaudio",
    "play cdaudio from", "seek cdaudio to", "set cdaudio door", "set cdaudio audio", "pause cdaudio",
    "set cdaudio time format tmsf", "open cdaudio", ""};

// Replies the drive never gives: empty, negative, non-numeric, odd time
// formats, the longest that fits (1023 characters) and one that does not.
const std::vector<std::string>& garbageReplies()
{
    static const std::vector<std::string> replies = {
        "", "-1", "-99999999999", "0", "31", "99", "100", "2147483648", " 12", "12abc", "abc", "PLAYING",
        "3:1:2:0", "03:02", "99:99:99:99", "00:00:00:00", "-1:-2:-3:-4", "03:02:45:12:99", "03-02-45-12",
        "4:3", "00:00:00", "99:99:99", "00:00", "\x01\xFF", std::string(1023, '7'), std::string(1023, ':'),
        std::string(1024, 'x')};
    return replies;
}

constexpr std::string_view modeReplies[] = {
    "playing", "stopped", "paused", "seeking", "not ready", "open", "PLAYING", "", "stopped playing"};
// clang-format on

// Mode queries that outlast the door wait's bound: its 20 s of polls, one
// every 51 ms (the pause and the call), and the 2 s of the handler's own.
constexpr int pollsPastDoorBound = 450;

class SessionWriter {
public:
    explicit SessionWriter(std::uint64_t seed) : random_(seed) {}

    std::string write(std::uint64_t seed)
    {
        line("# spindl-soak session, seed " + std::to_string(seed));
        chooseDisc();
        if (chance(10)) failSome(false);
        line("start");
        const int actions = 150 + below(251);
        for (int i = 0; i < actions; ++i) oneAction(i > actions * 7 / 10);
        line("advance " + std::to_string(below(5001)));
        return text_;
    }

private:
    // --- chance ------------------------------------------------------------
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& from)
    {
        return from[static_cast<std::size_t>(below(static_cast<int>(from.size())))];
    }
    // A time from 0 ms to minutes, short ones more often.
    int duration()
    {
        const int kind = below(100);
        if (kind < 12) return 0;
        if (kind < 32) return 1 + below(100);
        if (kind < 67) return 100 + below(2901);
        if (kind < 95) return 3000 + below(57001);
        return 60000 + below(240001);
    }
    // How far ahead queued input lands: within a few seconds, mostly.
    int queuedDelay() { return chance(70) ? below(3001) : 3000 + below(27001); }

    void line(const std::string& text) { text_ += text + "\n"; }

    // --- the parts of a session ---------------------------------------------
    void chooseDisc()
    {
        const int kind = below(100);
        if (kind < 45) return; // the built-in set
        if (kind < 53) {
            line("disc"); // an empty tray
            return;
        }
        const int countKind = below(100);
        const int tracks = countKind < 8    ? 1
                           : countKind < 50 ? 2 + below(11)
                           : countKind < 75 ? 13 + below(18)
                           : countKind < 93 ? 31 + below(68)
                                            : 99;
        // At most 80 minutes in all; some tracks only seconds long.
        const int longest = std::max(1, std::min(600, 4800 / tracks));
        std::string disc = "disc";
        for (int t = 0; t < tracks; ++t) {
            int seconds = chance(15) ? 1 + below(std::min(10, longest)) : 1 + below(longest);
            if (tracks <= 3 && chance(10)) seconds = 1 + below(4800 / tracks);
            disc += " " + std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
                    std::to_string(seconds % 60);
        }
        line(disc);
    }

    // Failing commands: the next few, or (late in the session) all.
    void failSome(bool late)
    {
        const std::string_view prefix = failingPrefixes[below(static_cast<int>(std::size(failingPrefixes)))];
        if (std::string_view("status cdaudio position").starts_with(prefix)) positionAtRisk_ = 150;
        std::string text = "fail " + quoted(prefix);
        if (!late || !chance(10)) text += " " + std::to_string(1 + below(8));
        line(text);
    }

    // A garbage reply for the next few queries; for good only late in the
    // session, where it hides the drive's own replies from then on. A mode
    // reply is always for a count of queries: a drive that says "playing"
    // for good holds a search wait for good, and no program could tell.
    // Half of the "not ready" and "open" replies last past the door wait's
    // bound (up to four times it), mostly with a door click to meet them.
    void garbage(bool late)
    {
        std::string command;
        std::string reply;
        const bool mode = chance(20);
        bool pastDoorBound = false;
        if (mode) {
            command = "status cdaudio mode";
            reply = modeReplies[below(static_cast<int>(std::size(modeReplies)))];
            pastDoorBound = (reply == "not ready" || reply == "open") && chance(50);
        } else {
            const std::string queries[] = {"status cdaudio number of tracks", "status cdaudio position",
                                           "status cdaudio current track", "status cdaudio length",
                                           "status cdaudio length track " + std::to_string(below(16))};
            command = queries[below(static_cast<int>(std::size(queries)))];
            reply = pick(garbageReplies());
            if (command == "status cdaudio position") positionAtRisk_ = 150;
        }
        std::string text = "reply " + quoted(command) + " " + quoted(reply);
        if (pastDoorBound)
            text += " " + std::to_string(pollsPastDoorBound + below(3 * pollsPastDoorBound));
        else if (mode || !late || !chance(15))
            text += " " + std::to_string(1 + below(30));
        line(text);
        if (pastDoorBound && chance(70))
            line(std::string(chance(80) ? "click" : "keyclick") + (chance(70) ? " Command4" : " Command3"));
    }

    const std::string& anyControl()
    {
        const ControlNames& names = controlNames();
        const int kind = below(100);
        if (kind < 55) return pick(names.buttons);
        if (kind < 90) return pick(names.cells);
        return pick(names.others);
    }

    // Holding a search button: the release (or a stop) queued to land in
    // the wait, or a quick click, or no release at all.
    void search()
    {
        const std::string button = chance(50) ? "Command8" : "Command9";
        const int kind = below(100);
        if (kind < 55) {
            line("at " + std::to_string(queuedDelay()) + " release " + button);
            line("press " + button);
        } else if (kind < 75) {
            line("click " + button);
        } else if (kind < 85) {
            line("at " + std::to_string(queuedDelay()) + " click Command5");
            line("press " + button);
        } else if (kind < 95) {
            const int pressAt = queuedDelay();
            line("at " + std::to_string(pressAt) + " press " + button);
            line("at " + std::to_string(pressAt + queuedDelay()) + " release " + button);
        } else {
            line("press " + button);
        }
    }

    // The repeat button in whole gestures: A marked, a little later the
    // third click queued and the second clicked, so that the loop has its
    // end. Now and then A stays marked until the next gesture.
    //
    // Every pass polls the drive once a simulated millisecond, so a long
    // stretch costs a million calls a pass. Stretches stay short: seconds
    // of play between the clicks. A pass whose points do not read (a
    // position query failed) cannot play; a drive that was playing plays on
    // and the pass waits for the end of the disc, so the drive is stopped
    // first while such a failure may be about.
    void repeat()
    {
        const auto click = [this] { return std::string(chance(80) ? "click" : "keyclick") + " cmd_rep"; };
        if (!repeatMarked_) {
            line(click());
            repeatMarked_ = true;
            if (chance(5)) return; // A stays marked for a while
            // While A is marked: time, and buttons that keep the track.
            static const std::vector<std::string> keepTrack = {"Command1", "Command2", "Command5", "Command10"};
            for (int between = below(4); between > 0; --between)
                line(chance(75) ? "advance " + std::to_string(below(10001)) : "click " + pick(keepTrack));
        }
        if (positionAtRisk_ > 0) line("click Command5");
        const int endsAfter = chance(40) ? 1 + below(500) : chance(70) ? 500 + below(9501) : 10000 + below(50001);
        line("at " + std::to_string(endsAfter) + " " + click());
        line(click());
        repeatMarked_ = false;
    }

    void door()
    {
        const int kind = below(100);
        if (kind < 35)
            line("click Command4");
        else if (kind < 70)
            line("click Command3");
        else if (kind < 80)
            line("keyclick " + std::string(chance(50) ? "Command4" : "Command3"));
        else
            line("press " + std::string(chance(50) ? "Command4" : "Command3"));
    }

    // The mode buttons, and a program selection of a few cells.
    void modes()
    {
        const int kind = below(100);
        if (kind < 25)
            line("click cmd_shuf");
        else if (kind < 50)
            line("click cmd_rand");
        else if (kind < 70)
            line("click cmd_prog");
        else {
            line("click cmd_prog");
            for (int picks = below(6); picks > 0; --picks) line("click " + pick(controlNames().cells));
            line("click cmd_prog");
        }
    }

    void oneAction(bool late)
    {
        if (positionAtRisk_ > 0) --positionAtRisk_;
        const int kind = below(100);
        if (kind < 24)
            line("click " + pick(controlNames().buttons));
        else if (kind < 34)
            line("click " + pick(controlNames().cells));
        else if (kind < 37)
            line("keyclick " + anyControl());
        else if (kind < 39)
            line("press " + anyControl());
        else if (kind < 41)
            line("release " + anyControl());
        else if (kind < 42)
            line("click " + pick(controlNames().others));
        else if (kind < 48)
            search();
        else if (kind < 68)
            line("advance " + std::to_string(duration()));
        else if (kind < 75) {
            static constexpr const char* verbs[] = {"click", "click", "keyclick", "press", "release"};
            line("at " + std::to_string(queuedDelay()) + " " + verbs[below(5)] + " " + anyControl());
        } else if (kind < 79)
            repeat();
        else if (kind < 84)
            door();
        else if (kind < 91)
            modes();
        else if (kind < 97)
            failSome(late);
        else
            garbage(late);
    }

    std::mt19937_64 random_;
    std::string text_;
    bool repeatMarked_ = false;
    int positionAtRisk_ = 0; // actions until a failing position query is unlikely
};

} // namespace

std::string generateSession(std::uint64_t seed)
{
    return SessionWriter(seed).write(seed);
}

} // namespace spindl::soak
