// The program's handlers as the soak checks them: every command each one
// sends, in order, reported (R) or ignored (I). A procedure that handlers
// call directly (the stop action, the play action, GoToTrack, a random pick)
// is written once and spliced in where it runs. This is the one place to
// change when what the program reports changes.
#include "tools/soak/HandlerTable.h"

#include <initializer_list>

namespace spindl::soak {

namespace {

using Steps = std::vector<CommandStep>;

Steps R(std::string_view pattern)
{
    return {CommandStep{pattern, true}};
}
Steps I(std::string_view pattern)
{
    return {CommandStep{pattern, false}};
}

// The steps one after the other.
Steps seq(std::initializer_list<Steps> parts)
{
    Steps all;
    for (const Steps& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A branch that may not be taken.
Steps optional(Steps steps)
{
    for (CommandStep& step : steps) step.optional = true;
    return steps;
}

// One run of `steps` shows at most `maxReports` boxes in all.
Steps capped(Steps steps, int maxReports)
{
    static int groups = 0;
    const int group = ++groups;
    for (CommandStep& step : steps) {
        step.group = group;
        step.maxReports = maxReports;
    }
    return steps;
}

// A poll: none, one or many.
Steps polls(Steps steps)
{
    for (CommandStep& step : steps) step.optional = step.repeats = true;
    return steps;
}

// The poll of a door wait, which its bound may end with one box.
Steps doorPolls(Steps steps)
{
    steps = polls(std::move(steps));
    for (CommandStep& step : steps) step.doorBound = true;
    return steps;
}

// --- Procedures the handlers call directly -------------------------------

// The stop action as start-up runs it: every failure reported.
Steps stopAction()
{
    return seq({R("stop cdaudio"), R("status cdaudio current track"), R("seek cdaudio to *"),
                R("status cdaudio length"), R("status cdaudio number of tracks")});
}

// Command5_Click, as a click and every other handler run it: one report at
// most, however many of its commands fail.
Steps stopClick()
{
    return capped(stopAction(), 1);
}

Steps playAction() // Command1_Click
{
    return seq({R("set cdaudio time format tmsf"), R("play cdaudio"), R("status cdaudio length"),
                R("status cdaudio number of tracks")});
}

Steps goToTrack()
{
    return seq({R("status cdaudio number of tracks"), R("status cdaudio mode"), R("stop cdaudio"),
                R("seek cdaudio to *"), optional(R("play cdaudio"))});
}

Steps randomPick() // cmd_rand_Click
{
    return seq({stopClick(), I("status cdaudio number of tracks"), I("play cdaudio from *")});
}

// Next and previous after their own queries and GoToTrack: either the play
// of a drive that was playing (previous in a playing list asks for the track
// count first), or the muted cue.
Steps nextOrPrevious(bool nextTrack)
{
    const auto mark = [](bool reported) { return reported ? R : I; };
    return seq({R("status cdaudio mode"), R("status cdaudio current track"),
                nextTrack ? R("status cdaudio number of tracks") : Steps{}, R("stop cdaudio"),
                mark(!nextTrack)("seek cdaudio to *"), goToTrack(),
                nextTrack ? Steps{} : optional(R("status cdaudio number of tracks")),
                optional(mark(nextTrack)("play cdaudio from *")), // was playing
                optional(seq({R("set cdaudio audio all off"), R("play cdaudio from *"), R("stop cdaudio"),
                              mark(!nextTrack)("set cdaudio audio all on")}))});
}

// The play modes' ticks: the mode query, then a track played or the list's
// end through the stop action.
Steps modeTick()
{
    return seq({I("status cdaudio mode"), optional(I("status cdaudio number of tracks")),
                optional(I("play cdaudio from *")), optional(stopClick())});
}

HandlerTable buildTable()
{
    return {
        {"Form_Load", Wait::none,
         seq({I("open cdaudio"), R("set cdaudio time format tmsf"), R("seek cdaudio to start"), stopAction()})},
        {"Timer1_Timer", Wait::none,
         seq({R("status cdaudio current track"), R("status cdaudio length track *"), R("status cdaudio position"),
              R("status cdaudio mode")})},
        {"lbl1_Click", Wait::none, optional(goToTrack())}, // nothing in program or shuffle mode
        {"Command1_Click", Wait::none, playAction()},
        {"Command2_Click", Wait::none, seq({R("set cdaudio audio all on"), R("pause cdaudio")})},
        {"Command5_Click", Wait::none, stopClick()},
        {"Command11_Click", Wait::none,
         seq({R("status cdaudio mode"), R("seek cdaudio to start"), goToTrack(), optional(R("play cdaudio"))})},
        {"Command6_Click", Wait::none, nextOrPrevious(true)},
        {"Command7_Click", Wait::none, nextOrPrevious(false)},
        // The press reports every command, its play action's too.
        {"Command8_MouseDown", Wait::search, polls(R("*"))},
        {"Command9_MouseDown", Wait::search, polls(R("*"))},
        {"Command8_MouseUp", Wait::none, I("stop cdaudio")},
        {"Command9_MouseUp", Wait::none, I("stop cdaudio")},
        {"Command10_Click", Wait::none, optional(seq({R("set cdaudio audio all on"), R("set cdaudio audio all off")}))},
        {"Command4_MouseDown", Wait::none, {}},
        {"Command3_MouseDown", Wait::none, {}},
        {"Command4_Click", Wait::door,
         seq({R("set cdaudio door open"), R("status cdaudio mode"), doorPolls(R("status cdaudio mode"))})},
        {"Command3_Click", Wait::door,
         seq({R("set cdaudio door closed"), R("status cdaudio mode"), doorPolls(R("status cdaudio mode")),
              R("seek cdaudio to start"), stopClick()})},
        {"cmd_prog_Click", Wait::none, optional(stopClick())}, // only when a selection opens
        {"cmd_shuf_Click", Wait::none, seq({stopClick(), I("status cdaudio number of tracks")})},
        {"cmd_rand_Click", Wait::none, randomPick()},
        {"Timer2_Timer", Wait::none, seq({I("status cdaudio mode"), optional(randomPick())})},
        {"ShuffleTimer_Timer", Wait::none, modeTick()},
        {"Timer3_Timer", Wait::none, modeTick()},
        {"cmd_rep_Click", Wait::repeat, polls(I("*"))},
    };
}

} // namespace

const HandlerTable& programHandlers()
{
    static const HandlerTable table = buildTable();
    return table;
}

const HandlerRule* findHandler(const HandlerTable& table, std::string_view name)
{
    for (const HandlerRule& rule : table)
        if (rule.name == name) return &rule;
    return nullptr;
}

bool fits(std::string_view pattern, std::string_view command)
{
    if (!pattern.empty() && pattern.back() == '*') {
        pattern.remove_suffix(1);
        return command.substr(0, pattern.size()) == pattern;
    }
    return command == pattern;
}

} // namespace spindl::soak
