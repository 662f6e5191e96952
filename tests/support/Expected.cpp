/*
 * Builds the literal command strings and cue text that tests compare with what the handlers send
 * and show, with operator+ joining the lists of successive actions in order.
 */
#include "tests/support/Expected.h"

namespace spindl::test {

Commands operator+(Commands first, const Commands& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Commands playAction()
{
    return {"set cdaudio time format tmsf", "play cdaudio", "status cdaudio length", "status cdaudio number of tracks"};
}

Commands stopAction(int track)
{
    return {"stop cdaudio", "status cdaudio current track", "seek cdaudio to " + std::to_string(track),
            "status cdaudio length", "status cdaudio number of tracks"};
}

Commands refreshTick(int track)
{
    return {"status cdaudio current track", "status cdaudio length track " + std::to_string(track),
            "status cdaudio position", "status cdaudio mode"};
}

Commands goToTrack(int track)
{
    return {"status cdaudio number of tracks", "status cdaudio mode", "stop cdaudio",
            "seek cdaudio to " + std::to_string(track)};
}

std::string modePlay(int track, int trackCount)
{
    const std::string from = "play cdaudio from " + std::to_string(track);
    // The last track has no next track to stop at: of 12 tracks, 3 gives "play cdaudio from 3 to
    // 4:00:00:00" and 12 gives "play cdaudio from 12".
    return track == trackCount ? from : from + " to " + std::to_string(track + 1) + ":00:00:00";
}

std::string cueLine(const std::vector<int>& tracks)
{
    std::string cue = "C u e: ";
    // {3, 5} gives two spaces after the colon, and an empty list leaves the bare prefix.
    for (int track : tracks) cue += " " + std::to_string(track);
    return cue;
}

} // namespace spindl::test
