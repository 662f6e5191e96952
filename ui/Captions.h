#pragma once

#include <string_view>

// Captions that one handler sets and another reads back (a button's caption
// carries its mode's state), and the status texts that several handlers
// write. Named once here, so a mistyped caption does not compile.
namespace spindl::captions {

// cmd_prog: no selection open, or a selection open.
inline constexpr std::string_view program = "Program";
inline constexpr std::string_view endProgram = "End Program";

// cmd_rep: idle, point A marked, repeating.
inline constexpr std::string_view startRepeat = "Start Repeat";
inline constexpr std::string_view endRepeat = "End Repeat";
inline constexpr std::string_view stopRepeating = "Stop Repeating";

// lbl_cue before the first track of a list.
inline constexpr std::string_view cueStart = "C u e: ";

// lblds: at creation, then as the handlers set it.
inline constexpr std::string_view statusNone = "Disk Status: ";
inline constexpr std::string_view statusPlaying = "Disk Status: Playing";
inline constexpr std::string_view statusPaused = "Disk Status: Paused";
inline constexpr std::string_view statusStopped = "Disk Status: Stopped";
inline constexpr std::string_view statusMuted = "Disk Status: Muted (Playing)";
inline constexpr std::string_view statusShuffling = "Disk Status: Shuffling Tracks";

} // namespace spindl::captions
