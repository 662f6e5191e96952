#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace spindl {

// The variables all handlers of the window share. Lists use positions 1 to
// 30; position 0 is never used and 100 marks an empty position.
struct PlayerState {
    static constexpr std::int16_t emptyEntry = 100;
    static constexpr int listPositions = 30;
    using TrackList = std::array<std::int16_t, listPositions + 1>;

    bool MuteFlag = false;
    bool RandomFlag = false;
    bool ShuffleFlag = false;
    bool ShuffleCount = false; // work flag of the shuffle draw: a duplicate was drawn
    std::int16_t ShufflePos = 0;
    TrackList ShuffleList{};
    bool ProgramFlag = false;
    TrackList ProgramList{};
    std::int16_t ProgramPos = 0;
    std::string RepeatStart;
    std::string RepeatEnd;
    // The window has opened the door (the open click) and not closed it since
    // (the close click): the close button then stays usable.
    bool DoorOpen = false;
    // Next or previous cued the entry at the program or shuffle position
    // without playing it: the mode's next tick plays that entry instead of
    // the one after it.
    bool EntryCued = false;

    // The entry at `position` of `list`; positions outside 1 to 30 (a full
    // list's "next" position among them) count as empty.
    static std::int16_t entryAt(const TrackList& list, int position)
    {
        if (position < 1 || position > listPositions) return emptyEntry;
        return list[static_cast<std::size_t>(position)];
    }
};

} // namespace spindl
