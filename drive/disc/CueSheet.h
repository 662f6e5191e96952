#pragma once

#include "platform/DiscInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spindl {

// The structure of a CUE sheet, read from its text alone (no file is
// opened). Times are in sectors (75 a second) counted in the sectors of
// the FILE they belong to.

enum class CueFileType {
    binary,   // raw sectors, 16-bit little-endian audio
    motorola, // raw sectors, 16-bit big-endian audio
    // Sound files, read through the sound file module (which tells the
    // format by the content, so a WAVE entry may name a FLAC file).
    wave,
    flac,
    aiff,
    mp3,
};

// True for the types read through the sound file module.
bool isSoundFile(CueFileType type);

struct CueFile {
    std::string name; // as written in the sheet, without quotes
    CueFileType type = CueFileType::binary;
    int line = 0;       // the sheet line of the FILE entry
    int firstTrack = 0; // into CueSheet::tracks: the track of the first INDEX after it
};

// An INDEX 00 or INDEX 01 entry.
struct CueIndex {
    int file = 0;            // into CueSheet::files: the FILE the entry follows
    std::int64_t sector = 0; // within that file
    int line = 0;
};

struct CueTrack {
    int number = 0;                  // as written: 1 to 99, each one more than the one before
    bool audio = true;               // false: a data track, heard as silence
    int sectorBytes = 0;             // bytes a sector of this track takes in a BINARY file
    std::string mode;                // as written ("AUDIO", "MODE1/2048"), for messages
    int line = 0;                    // the sheet line of the TRACK entry
    std::optional<CueIndex> index00; // may lie in an earlier FILE than index01
    CueIndex index01;
    std::int64_t pregap = 0;  // PREGAP: generated silence before the track
    std::int64_t postgap = 0; // POSTGAP: generated silence after it
    bool preEmphasis = false; // FLAGS PRE
};

// What the parser promises of a sheet it returns: 1 to 99 tracks numbered
// one more each from the first (which may be above 1: tracks[0] is the
// disc's track 1 whatever its number); every track has an INDEX 01; every
// FILE holds at least one INDEX; within a file the indexes run in sheet
// order without going back, and no two tracks share an INDEX 01; data tracks
// have no INDEX in a sound file. INDEX 02 to 99 count only for these rules
// and firstTrack. A lead-out, when there is one, lies after its track's
// INDEX 01 and before every later index of its file.
struct CueSheet {
    std::vector<CueFile> files;
    std::vector<CueTrack> tracks;
    // TITLE, PERFORMER, SONGWRITER and CATALOG before the first TRACK; in
    // info.tracks[i] the TITLE, PERFORMER, SONGWRITER and ISRC of tracks[i].
    DiscInfo info;
    // REM LEAD-OUT: where the first session's lead-out comes, in the file it
    // follows. It ends tracks[leadOutTrack]; what follows it up to the next
    // track's INDEX 01 (the gap between the sessions) is not on the disc.
    std::optional<CueIndex> leadOut;
    int leadOutTrack = -1;
    // One line "PATH:LINE: what" for each thing skipped or mended.
    std::vector<std::string> warnings;
};

// Parses the text of a sheet. `path` only names the sheet in messages. On a
// fault returns nullopt and sets `error` to one line "PATH:LINE: what is
// wrong" (lines count from 1). UTF-16 (LE or BE) with its byte-order mark,
// a UTF-8 byte-order mark, CRLF line ends, blank lines and keywords in any
// case are taken; so are the CD-Text keywords of the CDRWIN family,
// skipped, and an unknown keyword, skipped with a warning. Titles are taken
// as UTF-8 when the whole sheet is UTF-8 (or UTF-16), else as Latin-1 as
// Windows writes it (converted to UTF-8); control characters in them
// become blanks.
std::optional<CueSheet> parseCueSheet(std::string_view path, std::string_view text, std::string& error);

// Pieces of messages about a sheet (a sector count is written with
// cd::msfText): a track or index number as two digits, and a name or word of
// the sheet in quotes (control characters as '?', cut after 160 characters)
// so that a message stays one line.
std::string cueNumber(int number);
std::string cueQuoted(std::string_view text);

} // namespace spindl
