#pragma once

#include "drive/disc/CdromSystem.h"
#include "drive/disc/Concealment.h"
#include "drive/disc/DiscSource.h"
#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace spindl {

// A CD drive's audio, read ahead. A sector not held yet is read with up to
// 75 sectors after it (a second of sound, within its track), and the calls
// after it take from those, so the drive reads at a steady pace and, while
// nobody asks (a pause), not at all and can spin down.
//
// Every read asks for the C2 error pointers, with READ CD, in as many
// commands as the drive's largest transfer needs, where the drive gives them
// (its first READ CD tells); CDROMREADAUDIO reads from a drive that takes no
// READ CD. A drive most often delivers a sector it could not fully correct
// with a good status: its flagged samples are concealed (conceal()). A read
// that fails is read again sector by sector, each up to attemptsPerSector
// times, all within 9/10 of the time the sound of the read lasts on `clock`:
// so reading never falls behind playing, however slow a damaged disc reads.
// What still fails is concealed too.
//
// Speed: a new disc is read at quietSpeed. A read that falls behind (one
// going on from the read before that took more than half the time its sound
// lasts: retries on a scratched disc) sets the drive to read as fast as it
// can, for the rest of the stretch; after a minute of sound read cleanly it
// goes back to quietSpeed. CDROM_SELECT_SPEED sets the speed, else SET
// STREAMING; a drive that takes neither reads at its own speed.
//
// Not thread-safe: its owner calls it under the drive's lock.
class CdromReadAhead {
public:
    static constexpr int attemptsPerSector = 3;
    // Times the audio rate: quiet, with room to read a bad stretch again.
    static constexpr int quietSpeed = 4;

    CdromReadAhead(CdromSystem& system, int descriptor, const CdromCapabilities& capabilities, Clock& clock);

    // Forgets everything read: a disc whose sector 0 is at `firstLba` and
    // whose last sector is at `lastLba` is in the drive; sets the quiet speed.
    void newDisc(std::int64_t firstLba, std::int64_t lastLba);
    // Forgets everything read: the drive holds no disc.
    void noDisc();

    // Copies the audio sectors from `sector` up to `end` (at most
    // `trackEnd`, the end of their track) into `out`, reading ahead from
    // `sector` when it is not held, and adds to `result` what was concealed
    // of them and where the drive was set to read faster. Returns how many
    // sectors it copied, at least one; none when the disc has gone.
    std::int64_t take(std::int64_t sector, std::int64_t end, std::int64_t trackEnd, std::span<std::byte> out,
                      ReadResult& result);

private:
    bool readAhead(std::int64_t sector, std::int64_t trackEnd, ReadResult& result);
    // Reads `frames` sectors from `lba` into the read's sectors from
    // `index` on, marking how each came (good or flagged): with C2 pointers
    // where the drive gives them, else without. 0 or an errno, when the
    // marks of the sectors not read stay as they were.
    int readSectors(std::int64_t lba, std::size_t index, int frames);
    int readWithPointers(std::int64_t lba, std::size_t index, int frames);
    // The sectors of the read, again one by one within the read's budget.
    bool readAgain(std::int64_t lba, Milliseconds started);
    bool discStillThere();
    // After a read of `frames` that took `took`: the speed as the rule above says.
    void pace(std::int64_t sector, int frames, Milliseconds took, bool clean, Milliseconds started, ReadResult& result);
    void setSpeed(int times);

    CdromSystem& system_;
    const int descriptor_;
    const CdromCapabilities capabilities_;
    Clock& clock_;
    std::int64_t firstLba_ = 0;
    std::int64_t lastLba_ = 0;

    // The sectors held: `count` from `first`, what each sounds like.
    std::int64_t first_ = 0;
    std::int64_t count_ = 0;
    std::vector<std::byte> bytes_;
    std::vector<SectorSound> sound_;
    // How each sector of the read came, and its C2 pointers.
    std::vector<SectorRead> reads_;
    std::vector<std::uint8_t> c2_;
    // The last stereo frame read, and the sector after it: the start of an
    // interpolation across a sector at the front of the next read.
    StereoFrame lastFrame_{};
    std::int64_t lastFrameEnd_ = -1;
    enum class C2 { unknown, given, none } pointers_ = C2::unknown;
    // The longest a failed sector took to read again on this disc.
    Milliseconds slowestAttempt_{0};
    // When the last read ended; a read going on from it after longer than a
    // pause (the drive may have spun down) is not judged for its pace.
    Milliseconds lastReadEnded_{0};
    bool fast_ = false;            // set to read as fast as it can
    std::int64_t cleanFrames_ = 0; // read cleanly since, while fast
};

} // namespace spindl
