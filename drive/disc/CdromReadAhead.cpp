#include "drive/disc/CdromReadAhead.h"

#include "drive/CdFormat.h"

#include <algorithm>
#include <cerrno>

namespace spindl {
namespace {

std::size_t bytesOf(std::int64_t sectors)
{
    return static_cast<std::size_t>(sectors) * cd::bytesPerSector;
}

} // namespace

CdromReadAhead::CdromReadAhead(CdromSystem& system, int descriptor, Clock& clock)
    : system_(system), descriptor_(descriptor), clock_(clock)
{
}

void CdromReadAhead::newDisc(std::int64_t firstLba)
{
    firstLba_ = firstLba;
    count_ = 0;
    lastFrameEnd_ = -1;
    slowestAttempt_ = Milliseconds(0);
}

std::int64_t CdromReadAhead::take(std::int64_t sector, std::int64_t end, std::int64_t trackEnd,
                                  std::span<std::byte> out, ReadResult& result)
{
    if ((sector < first_ || sector >= first_ + count_) && !readAhead(sector, trackEnd))
        return 0;
    const std::int64_t taken = std::min(end, first_ + count_) - sector;
    const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(bytesOf(sector - first_));
    std::copy(from, from + static_cast<std::ptrdiff_t>(bytesOf(taken)), out.begin());
    for (std::int64_t s = sector; s < sector + taken; ++s) {
        const SectorSound sound = sound_[static_cast<std::size_t>(s - first_)];
        if (sound != SectorSound::asRead) result.add(s, 1, sound == SectorSound::interpolated);
    }
    return taken;
}

bool CdromReadAhead::readAhead(std::int64_t sector, std::int64_t trackEnd)
{
    // CDROMREADAUDIO delivers the disc's samples as they are: 16-bit
    // little-endian stereo, the byte order DiscSource promises.
    const Milliseconds started = clock_.now();
    const int frames = static_cast<int>(std::min<std::int64_t>(trackEnd - sector, cdromMaxFramesPerRead));
    first_ = sector;
    count_ = 0;
    bytes_.resize(bytesOf(frames));
    sound_.assign(static_cast<std::size_t>(frames), SectorSound::asRead);
    const std::int64_t lba = firstLba_ + sector;
    const int error = system_.readAudio(descriptor_, lba, frames, bytes_);
    if (error == ENOMEDIUM || (error != 0 && !discStillThere()))
        return false;
    if (error != 0) {
        if (!readAgain(lba, started))
            return false;
        sound_ = conceal(bytes_, reads_, c2_, lastFrameEnd_ == sector ? std::optional(lastFrame_) : std::nullopt);
    }
    count_ = frames;
    const std::size_t last = bytesOf(frames) / 2 - 2;
    lastFrame_ = {sampleAt(bytes_, last), sampleAt(bytes_, last + 1)};
    lastFrameEnd_ = sector + frames;
    return true;
}

bool CdromReadAhead::readAgain(std::int64_t lba, Milliseconds started)
{
    // In passes, as long as reading stays ahead of playing: the sound of the
    // read lasts frames / 75 s. A sector not tried in time counts as bad.
    const auto frames = static_cast<std::int64_t>(sound_.size());
    const Milliseconds budget(cd::millisecondsOf(frames * 9) / 10);
    reads_.assign(sound_.size(), SectorRead::bad);
    c2_.assign(sound_.size() * cdromC2BytesPerSector, 0);
    for (int attempt = 0; attempt < attemptsPerSector; ++attempt) {
        for (std::size_t i = 0; i < reads_.size(); ++i) {
            if (reads_[i] == SectorRead::good)
                continue;
            // An attempt may take as long as the slowest failed one so far.
            const Milliseconds attemptFrom = clock_.now();
            if (attemptFrom - started + slowestAttempt_ >= budget)
                break;
            bool gone = false;
            const SectorRead got =
                readSector(lba + static_cast<std::int64_t>(i), std::span(bytes_).subspan(bytesOf(static_cast<std::int64_t>(i)), bytesOf(1)),
                           std::span(c2_).subspan(i * cdromC2BytesPerSector, cdromC2BytesPerSector), gone);
            if (gone)
                return false;
            if (got != SectorRead::good)
                slowestAttempt_ = std::max(slowestAttempt_, clock_.now() - attemptFrom);
            reads_[i] = got;
        }
    }
    return true;
}

SectorRead CdromReadAhead::readSector(std::int64_t lba, std::span<std::byte> out, std::span<std::uint8_t> c2, bool& gone)
{
    auto outcome = [&gone](int error) {
        gone = error == ENOMEDIUM;
        return error == 0 ? SectorRead::good : SectorRead::bad;
    };
    if (pointers_ != C2::none) {
        const int error = system_.readAudioWithC2(descriptor_, lba, 1, out, c2);
        if (error != EOPNOTSUPP) {
            pointers_ = C2::given;
            if (error != 0)
                return outcome(error);
            return std::all_of(c2.begin(), c2.end(), [](std::uint8_t bits) { return bits == 0; }) ? SectorRead::good
                                                                                                   : SectorRead::flagged;
        }
        pointers_ = C2::none;
    }
    return outcome(system_.readAudio(descriptor_, lba, 1, out));
}

bool CdromReadAhead::discStillThere()
{
    CdromDriveStatus status = CdromDriveStatus::noInfo;
    return system_.driveStatus(descriptor_, status) == 0 &&
           (status == CdromDriveStatus::discOk || status == CdromDriveStatus::noInfo);
}

} // namespace spindl
