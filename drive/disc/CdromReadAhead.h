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
// 75 sectors after it (a second of sound, within its track) in one call, and
// the calls after it take from those, so the drive reads at a steady pace and,
// while nobody asks (a pause), not at all and can spin down.
//
// A read that fails is read again sector by sector, each up to
// attemptsPerSector times, with READ CD and its C2 error pointers where the
// drive gives them, all within 9/10 of the time the sound of the read lasts
// on `clock`: so reading never falls behind playing, however slow a damaged
// disc reads. What still fails is concealed (conceal()).
//
// Not thread-safe: its owner calls it under the drive's lock.
class CdromReadAhead {
public:
    static constexpr int attemptsPerSector = 3;

    CdromReadAhead(CdromSystem& system, int descriptor, Clock& clock);

    // Forgets everything read: a disc whose sector 0 is at `firstLba` is in
    // the drive.
    void newDisc(std::int64_t firstLba);

    // Copies the audio sectors from `sector` up to `end` (at most
    // `trackEnd`, the end of their track) into `out`, reading ahead from
    // `sector` when it is not held, and adds what was concealed of them to
    // `result`. Returns how many sectors it copied, at least one; none when
    // the disc has gone.
    std::int64_t take(std::int64_t sector, std::int64_t end, std::int64_t trackEnd, std::span<std::byte> out,
                      ReadResult& result);

private:
    bool readAhead(std::int64_t sector, std::int64_t trackEnd);
    // The sectors of the read, again one by one within the read's budget.
    bool readAgain(std::int64_t lba, Milliseconds started);
    SectorRead readSector(std::int64_t lba, std::span<std::byte> out, std::span<std::uint8_t> c2, bool& gone);
    bool discStillThere();

    CdromSystem& system_;
    const int descriptor_;
    Clock& clock_;
    std::int64_t firstLba_ = 0;

    // The sectors held: `count` from `first`, what each sounds like.
    std::int64_t first_ = 0;
    std::int64_t count_ = 0;
    std::vector<std::byte> bytes_;
    std::vector<SectorSound> sound_;
    // How each sector of a failed read came, and its C2 pointers.
    std::vector<SectorRead> reads_;
    std::vector<std::uint8_t> c2_;
    // The last stereo frame read, and the sector after it: the start of an
    // interpolation across a sector at the front of the next read.
    StereoFrame lastFrame_{};
    std::int64_t lastFrameEnd_ = -1;
    enum class C2 { unknown, given, none } pointers_ = C2::unknown;
    // The longest a failed sector took to read again on this disc.
    Milliseconds slowestAttempt_{0};
};

} // namespace spindl
