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

// One second of audio from the disc is 176.4 kB.
constexpr int kilobytesPerSecondAt1x = 176;
// More than any drive reads: SET STREAMING's "as fast as you can".
constexpr int fastestKilobytesPerSecond = 0xFFFF;
// A read that comes longer than this after the last one may find the drive
// spun down: it is not judged for its pace.
constexpr Milliseconds steadyReadingGap{3000};
constexpr std::int64_t cleanMinute = cd::framesPerMinute;

bool flagged(std::span<const std::uint8_t> pointers)
{
    return std::any_of(pointers.begin(), pointers.end(), [](std::uint8_t bits) { return bits != 0; });
}

} // namespace

CdromReadAhead::CdromReadAhead(CdromSystem& system, int descriptor, const CdromCapabilities& capabilities, Clock& clock)
    : system_(system),
      descriptor_(descriptor),
      capabilities_(capabilities),
      clock_(clock)
{
}

void CdromReadAhead::noDisc()
{
    count_ = 0;
    lastFrameEnd_ = -1;
    slowestAttempt_ = Milliseconds(0);
    fast_ = false;
}

void CdromReadAhead::newDisc(std::int64_t firstLba, std::int64_t lastLba)
{
    noDisc();
    firstLba_ = firstLba;
    lastLba_ = lastLba;
    setSpeed(quietSpeed);
}

void CdromReadAhead::setSpeed(int times)
{
    if (system_.selectSpeed(descriptor_, times) == 0) return;
    // A drive that cannot do it or refuses: playing goes on at its own speed.
    system_.setStreaming(descriptor_, lastLba_,
                         times == 0 ? fastestKilobytesPerSecond : times * kilobytesPerSecondAt1x);
}

std::int64_t CdromReadAhead::take(std::int64_t sector, std::int64_t end, std::int64_t trackEnd,
                                  std::span<std::byte> out, ReadResult& result)
{
    if ((sector < first_ || sector >= first_ + count_) && !readAhead(sector, trackEnd, result)) return 0;
    const std::int64_t taken = std::min(end, first_ + count_) - sector;
    const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(bytesOf(sector - first_));
    std::copy(from, from + static_cast<std::ptrdiff_t>(bytesOf(taken)), out.begin());
    for (std::int64_t s = sector; s < sector + taken; ++s) {
        const SectorSound sound = sound_[static_cast<std::size_t>(s - first_)];
        if (sound != SectorSound::asRead) result.add(s, 1, sound == SectorSound::interpolated);
    }
    return taken;
}

bool CdromReadAhead::readAhead(std::int64_t sector, std::int64_t trackEnd, ReadResult& result)
{
    const Milliseconds started = clock_.now();
    const int frames = static_cast<int>(std::min<std::int64_t>(trackEnd - sector, cdromMaxFramesPerRead));
    first_ = sector;
    count_ = 0;
    bytes_.resize(bytesOf(frames));
    reads_.assign(static_cast<std::size_t>(frames), SectorRead::good);
    c2_.assign(static_cast<std::size_t>(frames) * cdromC2BytesPerSector, 0);
    const std::int64_t lba = firstLba_ + sector;
    const int error = readSectors(lba, 0, frames);
    if (error == ENOMEDIUM || (error != 0 && !discStillThere())) return false;
    if (error != 0 && !readAgain(lba, started)) return false;
    const bool clean = std::all_of(reads_.begin(), reads_.end(), [](SectorRead r) { return r == SectorRead::good; });
    if (clean)
        sound_.assign(reads_.size(), SectorSound::asRead);
    else
        sound_ = conceal(bytes_, reads_, c2_, lastFrameEnd_ == sector ? std::optional(lastFrame_) : std::nullopt);
    pace(sector, frames, clock_.now() - started, clean, started, result);
    count_ = frames;
    const std::size_t last = bytesOf(frames) / 2 - 2;
    lastFrame_ = {cd::sampleAt(bytes_, last), cd::sampleAt(bytes_, last + 1)};
    lastFrameEnd_ = sector + frames;
    return true;
}

int CdromReadAhead::readSectors(std::int64_t lba, std::size_t index, int frames)
{
    const auto bytes = std::span(bytes_).subspan(bytesOf(static_cast<std::int64_t>(index)), bytesOf(frames));
    if (pointers_ != C2::none) {
        const int error = readWithPointers(lba, index, frames);
        if (error != EOPNOTSUPP || pointers_ == C2::given) return error;
    }
    // CDROMREADAUDIO delivers the disc's samples as they are: 16-bit
    // little-endian stereo, the byte order DiscSource promises.
    const int error = system_.readAudio(descriptor_, lba, frames, bytes);
    if (error != 0) return error;
    // The drive reads audio, only not with C2 pointers.
    if (pointers_ == C2::unknown) pointers_ = C2::none;
    std::fill_n(reads_.begin() + static_cast<std::ptrdiff_t>(index), frames, SectorRead::good);
    return 0;
}

int CdromReadAhead::readWithPointers(std::int64_t lba, std::size_t index, int frames)
{
    constexpr std::size_t perFrame = cd::bytesPerSector + cdromC2BytesPerSector;
    const int perCommand = static_cast<int>(std::max<std::size_t>(1, capabilities_.largestTransfer / perFrame));
    for (int done = 0; done < frames;) {
        const int n = std::min(perCommand, frames - done);
        const std::size_t at = index + static_cast<std::size_t>(done);
        const auto pointers =
            std::span(c2_).subspan(at * cdromC2BytesPerSector, static_cast<std::size_t>(n) * cdromC2BytesPerSector);
        const int error = system_.readAudioWithC2(
            descriptor_, lba + done, n, std::span(bytes_).subspan(bytesOf(static_cast<std::int64_t>(at)), bytesOf(n)),
            pointers);
        if (error != 0) return error;
        pointers_ = C2::given;
        for (int k = 0; k < n; ++k)
            reads_[at + static_cast<std::size_t>(k)] =
                flagged(pointers.subspan(static_cast<std::size_t>(k) * cdromC2BytesPerSector, cdromC2BytesPerSector))
                    ? SectorRead::flagged
                    : SectorRead::good;
        done += n;
    }
    return 0;
}

bool CdromReadAhead::readAgain(std::int64_t lba, Milliseconds started)
{
    // In passes, as long as reading stays ahead of playing: the sound of the
    // read lasts frames / 75 s. A sector not tried in time counts as bad.
    const auto frames = static_cast<std::int64_t>(reads_.size());
    const Milliseconds budget(cd::millisecondsOf(frames * 9) / 10);
    reads_.assign(reads_.size(), SectorRead::bad);
    for (int attempt = 0; attempt < attemptsPerSector; ++attempt) {
        for (std::size_t i = 0; i < reads_.size(); ++i) {
            if (reads_[i] == SectorRead::good) continue;
            // An attempt may take as long as the slowest failed one so far.
            const Milliseconds attemptFrom = clock_.now();
            if (attemptFrom - started + slowestAttempt_ >= budget) break;
            const int error = readSectors(lba + static_cast<std::int64_t>(i), i, 1);
            if (error == ENOMEDIUM) return false;
            if (error != 0) slowestAttempt_ = std::max(slowestAttempt_, clock_.now() - attemptFrom);
        }
    }
    return true;
}

bool CdromReadAhead::discStillThere()
{
    CdromDriveStatus status = CdromDriveStatus::noInfo;
    return system_.driveStatus(descriptor_, status) == 0 &&
           (status == CdromDriveStatus::discOk || status == CdromDriveStatus::noInfo);
}

void CdromReadAhead::pace(std::int64_t sector, int frames, Milliseconds took, bool clean, Milliseconds started,
                          ReadResult& result)
{
    // Only a read going on from the one before, and soon after it, tells
    // the drive's pace: a jump seeks, and a drive left idle spins up first.
    const bool steady = sector == lastFrameEnd_ && started - lastReadEnded_ <= steadyReadingGap;
    lastReadEnded_ = clock_.now();
    if (!fast_) {
        if (steady && took * 2 > Milliseconds(cd::millisecondsOf(frames))) {
            setSpeed(0);
            fast_ = true;
            cleanFrames_ = 0;
            result.readFaster = sector;
        }
        return;
    }
    cleanFrames_ = clean ? cleanFrames_ + frames : 0;
    if (cleanFrames_ >= cleanMinute) {
        setSpeed(quietSpeed);
        fast_ = false;
    }
}

} // namespace spindl
