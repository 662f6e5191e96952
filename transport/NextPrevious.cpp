// Next and previous track: outside the modes by track number, in program and
// shuffle mode through the mode's list. A drive that was not playing gets a
// short muted cue and is left stopped in the new track.
#include "ui/Form1.h"

#include "device/ReplyReading.h"
#include "ui/Captions.h"

#include <algorithm>
#include <limits>

namespace spindl {

namespace {

// Track arithmetic on numbers read from replies, which may lie anywhere in
// the range of an int: held at its limits instead of overflowing.
int plus(int value, long long delta)
{
    const long long sum = static_cast<long long>(value) + delta;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool listEmpty(const PlayerState::TrackList& list)
{
    return PlayerState::entryAt(list, 1) >= PlayerState::emptyEntry;
}

// Next entry of the list; stays on the last entry. An empty list leaves both
// the position and the target alone.
void stepForward(const PlayerState::TrackList& list, std::int16_t& position, int& target)
{
    if (listEmpty(list)) return;
    target = PlayerState::entryAt(list, position + 1);
    if (target >= PlayerState::emptyEntry) {
        target = PlayerState::entryAt(list, position);
        return;
    }
    ++position;
}

// Previous entry of the list; at or before the first entry, the first entry.
void stepBack(const PlayerState::TrackList& list, std::int16_t& position, int& target)
{
    if (listEmpty(list)) return;
    if (position <= 1) {
        position = 1;
        target = PlayerState::entryAt(list, 1);
    } else {
        target = PlayerState::entryAt(list, position - 1);
        --position;
    }
}

// Whether a move goes through a list the mode is playing: shuffle, or a
// program whose selection has ended, with at least one entry. Such a move
// plays its target as the mode does, or cues it for the mode's next tick.
bool inPlayingList(const Form1& form)
{
    if (form.ProgramFlag) return form.cmd_prog.caption() != captions::endProgram && !listEmpty(form.ProgramList);
    return form.ShuffleFlag && !listEmpty(form.ShuffleList);
}

// The moment the cue plays: a fixed count of loop passes that handles no
// events. The counter is volatile so the loop is not optimised away.
void cuePause()
{
    volatile int count = 1;
    while (count <= 100000) count = count + 1;
}

} // namespace

void Form1::Command6_Click()
{
    ReplyBuffer reply;
    report(device_.send("status cdaudio mode", reply));
    const bool wasPlaying = contains(reply.text(), "ing");

    report(device_.send("status cdaudio current track", reply));
    int target = plus(readNumber(reply.text()), 1);

    report(device_.send("status cdaudio number of tracks", reply));
    Label7.setCaption("Total Tracks:   " + std::string(reply.text()));
    const int trackCount = readNumber(reply.text());
    target = std::min(target, trackCount);

    report(device_.send("stop cdaudio", reply));

    const bool inList = inPlayingList(*this);
    if (ProgramFlag) stepForward(ProgramList, ProgramPos, target);
    if (ShuffleFlag) stepForward(ShuffleList, ShufflePos, target);

    device_.send("seek cdaudio to " + decimal(target), reply);
    GoToTrack(plus(target, -1));

    if (wasPlaying) {
        // In a playing list the target plays as the mode plays its tracks,
        // so the mode goes on from it when it ends.
        const std::string play = inList ? modePlayCommand(target, trackCount) : "play cdaudio from " + decimal(target);
        EntryCued = false;
        report(device_.send(play, reply));
        return;
    }
    report(switchAudio(false, &reply));
    report(device_.send("play cdaudio from " + decimal(target), reply));
    cuePause();
    report(device_.send("stop cdaudio", reply));
    switchAudio(true, &reply);
    EntryCued = inList;
}

void Form1::Command7_Click()
{
    ReplyBuffer reply;
    report(device_.send("status cdaudio mode", reply));
    const bool wasPlaying = contains(reply.text(), "ing");

    report(device_.send("status cdaudio current track", reply));
    int target = plus(readNumber(reply.text()), -1);

    report(device_.send("stop cdaudio", reply));
    if (target == 0) target = 1;

    const bool inList = inPlayingList(*this);
    if (ProgramFlag) stepBack(ProgramList, ProgramPos, target);
    if (ShuffleFlag) stepBack(ShuffleList, ShufflePos, target);

    report(device_.send("seek cdaudio to " + decimal(target), reply));
    GoToTrack(plus(target, -1));

    if (wasPlaying) {
        // In a playing list the target plays as the mode plays its tracks;
        // that needs the track count, which only this case asks for.
        std::string play = "play cdaudio from " + decimal(target);
        if (inList) {
            report(device_.send("status cdaudio number of tracks", reply));
            play = modePlayCommand(target, readNumber(reply.text()));
        }
        EntryCued = false;
        device_.send(play, reply);
        return;
    }
    report(switchAudio(false, &reply));
    report(device_.send("play cdaudio from " + decimal(target), reply));
    cuePause();
    report(device_.send("stop cdaudio", reply));
    report(switchAudio(true, &reply));
    EntryCued = inList;
}

} // namespace spindl
