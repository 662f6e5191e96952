/*
 * Simulates a CD drive that answers SCSI command blocks in memory. A command comes in through
 * execute, which takes the lock, reports a pending unit attention and passes the rest to a handler
 * by opcode. Handlers that need a disc ask readiness first; most build their reply in a Response
 * that is cut to the host's buffer, while READ CD copies sector by sector. The calls that move the
 * disc or the tray queue media events and start the spin-up that later commands run into. The
 * private helpers take no lock and count on their caller holding it.
 */
#include "tests/fakecd/FakeCdDrive.h"

#include "tests/support/DiscPattern.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace spindl::fakecd {
namespace {

constexpr int bytesPerSector = 2352;
// One C2 bit stands for one byte of a sector: 294 bytes of 8 bits make 2352.
constexpr int c2Bytes = 294;
// Converts between kilobytes per second and multiples of the audio rate: 75 sectors of 2352 bytes
// are 176400 bytes a second, taken as 176.
constexpr int kilobytesAt1x = 176;

// Reads the first `bytes` bytes, highest first: 01 2C gives 300. The span must hold that many, and
// with more than four the top ones are shifted out.
std::uint32_t bigEndian(std::span<const std::uint8_t> at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | at[static_cast<std::size_t>(i)];
    return value;
}

// The bytes of a response, written at their offsets and then cut to what
// the host's buffer and allocation length take.
class Response {
public:
    // Grows the reply to reach `at` and fills the gap with zeros, so handlers write just the bytes
    // that matter. Putting a zero at the last offset is how they fix a reply's full length.
    void put(std::size_t at, std::uint8_t value)
    {
        if (bytes_.size() <= at) bytes_.resize(at + 1);
        bytes_[at] = value;
    }
    void putBigEndian(std::size_t at, std::uint32_t value, int bytes)
    {
        // Written from the last byte back, so the low byte goes out first and the reply grows to
        // its full size at once.
        for (int i = bytes - 1; i >= 0; --i, value >>= 8) put(at + static_cast<std::size_t>(i), value & 0xFF);
    }
    void append(std::initializer_list<std::uint8_t> values) { bytes_.insert(bytes_.end(), values); }
    void append(std::span<const std::uint8_t> values) { bytes_.insert(bytes_.end(), values.begin(), values.end()); }
    std::size_t size() const { return bytes_.size(); }
    // The length fields inside the reply are set before this cut and give the full size. A host
    // that asks for 4 bytes of a TOC still learns how much there is.
    Outcome deliver(std::span<std::uint8_t> data, std::size_t allocation) const
    {
        const std::size_t n = std::min({bytes_.size(), data.size(), allocation});
        std::copy_n(bytes_.begin(), n, data.begin());
        return {sense::none, n, {}};
    }

private:
    std::vector<std::uint8_t> bytes_;
};

struct Msf {
    std::uint8_t minute, second, frame;
};

// Minute, second and frame in plain binary, counted from 150 sectors before LBA 0: LBA 0 is 0:2:0
// and LBA 16 is 0:2:16.
Msf msfOf(std::int64_t lba)
{
    const std::int64_t at = lba + 150;
    return {static_cast<std::uint8_t>(at / (60 * 75)), static_cast<std::uint8_t>(at / 75 % 60),
            static_cast<std::uint8_t>(at % 75)};
}

// The low half of a TOC entry's control byte: 0x04 for a data track, 0x01 for pre-emphasis.
// Callers or in 0x10, the ADR value, for the upper half.
std::uint8_t control(const Track& track)
{
    return static_cast<std::uint8_t>((track.data ? 0x04 : 0x00) | (track.preEmphasis ? 0x01 : 0x00));
}

// A TOC address: LBA, or 0 M S F.
void putAddress(Response& r, std::size_t at, std::int64_t lba, bool msf)
{
    if (!msf) {
        r.putBigEndian(at, static_cast<std::uint32_t>(lba), 4);
        return;
    }
    const Msf m = msfOf(lba);
    r.put(at, 0);
    r.put(at + 1, m.minute);
    r.put(at + 2, m.second);
    r.put(at + 3, m.frame);
}

// A data sector as READ CD gives its parts: sync, header, the 2048 bytes of
// mode 1 user data (marked with the LBA), EDC/ECC.
void dataSector(std::int64_t lba, std::uint8_t fields, std::vector<std::uint8_t>& out)
{
    // The parts are added in the order they have in a sector, and with 0xF8 they make 12 + 4 +
    // 2048 + 288 = 2352 bytes. The 0x40 bit adds nothing here.
    if (fields & 0x80) {
        out.push_back(0x00);
        out.insert(out.end(), 10, 0xFF);
        out.push_back(0x00);
    }
    if (fields & 0x20) {
        const Msf m = msfOf(lba);
        out.insert(out.end(), {m.minute, m.second, m.frame, 0x01});
    }
    if (fields & 0x10) {
        std::vector<std::uint8_t> user(2048, 0);
        // The LBA goes in highest byte first, so sector 300 starts with 00 00 01 2C and a test can
        // tell which sector it got.
        for (int i = 0; i < 4; ++i) user[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(lba >> (24 - 8 * i));
        out.insert(out.end(), user.begin(), user.end());
    }
    if (fields & 0x08) out.insert(out.end(), 288, 0);
}

} // namespace

// The starting speed is read from options_, not from the parameter, which has been moved from by
// then; options_ is declared before speed_ and so is ready. With no speeds given it is 1, since
// readCd divides by it.
Drive::Drive(Options options, SimulatedClock* clock)
    : options_(std::move(options)),
      clock_(clock),
      speed_(options_.speeds.empty() ? 1 : options_.speeds.back())
{
}

void Drive::spend(std::int64_t microseconds)
{
    if (!clock_) return;
    // The clock counts whole milliseconds, so the rest is kept for the next call. At 48x a sector
    // costs 277 microseconds: three of them move nothing, the fourth makes 1108, moves the clock
    // by 1 and leaves 108.
    owedMicroseconds_ += microseconds;
    clock_->advanceBy(Milliseconds(owedMicroseconds_ / 1000));
    owedMicroseconds_ %= 1000;
}

void Drive::startSpinning()
{
    unitAttention_ = true;
    // Without a clock now() stays at 0, and so does readyAt_, so the disc is ready at once. The
    // unit attention is raised either way.
    readyAt_ = clock_ ? now() + options_.spinUp : Milliseconds(0);
}

void Drive::changed(MediaEvent event)
{
    events_.push_back(event);
}

void Drive::insert(std::optional<Disc> disc)
{
    Lock lock(mutex_);
    const bool had = disc_.has_value();
    // The disc is swapped before the tray is looked at, so an open tray takes it without an event.
    // pushTrayIn then tells of it and spins it up.
    disc_ = std::move(disc);
    if (trayOut_) return; // it lies on the tray until the tray goes in
    // Behind the door: taken up and spun up.
    if (had) changed(MediaEvent::mediaRemoval);
    if (disc_) {
        changed(MediaEvent::newMedia);
        startSpinning();
    }
}

void Drive::pressEjectButton()
{
    Lock lock(mutex_);
    // A locked door leaves the tray alone, and the host learns of the button through the queued
    // event.
    if (locked_) {
        changed(MediaEvent::ejectRequest);
        return;
    }
    if (trayOut_) return;
    trayOut_ = true;
    // The disc stays in disc_ while the tray is out, so that pushTrayIn can bring it back. An
    // empty tray opens without an event.
    if (disc_) changed(MediaEvent::mediaRemoval);
}

void Drive::pushTrayIn()
{
    Lock lock(mutex_);
    if (!trayOut_) return;
    trayOut_ = false;
    if (disc_) {
        changed(MediaEvent::newMedia);
        startSpinning();
    }
}

bool Drive::trayOut() const
{
    Lock lock(mutex_);
    return trayOut_;
}

void Drive::wait(Milliseconds duration)
{
    Lock lock(mutex_);
    if (clock_) clock_->advanceBy(duration);
}

bool Drive::hasDisc() const
{
    Lock lock(mutex_);
    return disc_.has_value();
}

int Drive::speed() const
{
    Lock lock(mutex_);
    return speed_;
}

std::vector<int> Drive::speedsSet() const
{
    Lock lock(mutex_);
    return speedsSet_;
}

bool Drive::locked() const
{
    Lock lock(mutex_);
    return locked_;
}

Sense Drive::readiness() const
{
    // The tray is asked about first because disc_ may hold a disc that lies on the open tray,
    // which is still no medium to a command.
    if (trayOut_) return options_.plainNoMedium ? sense::noMedium : sense::noMediumTrayOpen;
    if (!disc_) return options_.plainNoMedium ? sense::noMedium : sense::noMediumTrayClosed;
    if (now() < readyAt_) return sense::becomingReady;
    return sense::none;
}

// Takes the fastest listed speed that is not above the one asked for, which relies on the list
// being sorted slowest first. With the default list 3520 is 20x and gives 16, while 500 is 2x,
// below the slowest, and gives 4. What is recorded is the speed chosen, not the one asked for.
void Drive::setSpeed(int kilobytesPerSecond)
{
    const auto& speeds = options_.speeds;
    if (speeds.empty()) return;
    const int times = kilobytesPerSecond / kilobytesAt1x;
    int chosen = speeds.front();
    for (const int s : speeds)
        if (s <= times) chosen = s;
    speed_ = chosen;
    speedsSet_.push_back(chosen);
}

// The handlers read the block at fixed offsets, so the caller must pass the whole length of its
// opcode: 6, 10 or 12 bytes.
Outcome Drive::execute(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data)
{
    Lock lock(mutex_);
    if (cdb.empty()) return {sense::invalidOpcode};
    const std::uint8_t opcode = cdb[0];
    // INQUIRY and GET EVENT STATUS NOTIFICATION answer whatever is pending;
    // every other command reports a unit attention first, and only once.
    if (opcode == 0x12) return inquiry(data);
    if (opcode == 0x4A) return eventStatus(cdb, data);
    // The command that meets the unit attention is not carried out, and the host has to send it
    // again. This comes before the opcode is looked up, so an unknown command uses it up too.
    if (unitAttention_) {
        unitAttention_ = false;
        return {sense::mediumChanged};
    }
    switch (opcode) {
    case 0x00: return testUnitReady();
    case 0x1B: return startStop(cdb);
    case 0x1E: locked_ = (cdb[4] & 0x01) != 0; return {};
    case 0x42: return readSubChannel(cdb, data);
    case 0x43: return readToc(cdb, data);
    case 0x5A: return modeSense(cdb, data);
    case 0xB6:
        // A command the options switch off leaves the switch and ends as an unknown opcode, as on
        // a drive that never had it.
        if (!options_.setStreaming) break;
        return setStreaming(data);
    case 0xBB:
        if (!options_.setCdSpeed) break;
        setSpeed(static_cast<int>(bigEndian(cdb.subspan(2), 2)));
        return {};
    case 0xBE:
        if (!options_.readCd) break;
        return readCd(cdb, data);
    default: break;
    }
    return {sense::invalidOpcode};
}

Outcome Drive::testUnitReady()
{
    return {readiness()};
}

Outcome Drive::inquiry(std::span<std::uint8_t> data)
{
    Response r;
    // The 31 is the number of bytes after the fifth: 36 in all, 8 here and 28 of names. The names
    // are padded to 8, 16 and 4 characters, so changing one must keep its width.
    r.append({0x05, 0x80, 0x05, 0x32, 31, 0, 0, 0});
    const char* names = "SPINDL  FAKE CD DRIVE   1.00";
    r.append(std::span(reinterpret_cast<const std::uint8_t*>(names), std::strlen(names)));
    return r.deliver(data, data.size());
}

Outcome Drive::startStop(std::span<const std::uint8_t> cdb)
{
    const bool loadEject = (cdb[4] & 0x02) != 0;
    const bool start = (cdb[4] & 0x01) != 0;
    // Without the load/eject bit the tray stays put. A start reports whether the disc is ready,
    // and a stop succeeds without changing anything.
    if (!loadEject) return {start ? readiness() : sense::none};
    if (!start) {
        // The lock is checked before the tray, so a locked drive refuses the eject even when its
        // tray is already out.
        if (locked_) return {sense::removalPrevented};
        if (!trayOut_) {
            trayOut_ = true;
            if (disc_) changed(MediaEvent::mediaRemoval);
        }
        return {};
    }
    if (!trayOut_) return {};
    // Only a motorised tray pulls itself in.
    if (options_.mechanism != Mechanism::tray) return {sense::invalidField};
    trayOut_ = false;
    if (disc_) {
        changed(MediaEvent::newMedia);
        startSpinning();
    }
    return {};
}

Outcome Drive::readToc(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data)
{
    if (const Sense s = readiness(); s.key != 0) return {s};
    const Disc& disc = *disc_;
    const bool msf = (cdb[1] & 0x02) != 0;
    // The format field, or the older one in the control byte.
    int format = cdb[2] & 0x0F;
    // Format 0 in byte 2 falls back to the top two bits of byte 9: a control byte of 0x40 asks for
    // format 1.
    if (format == 0) format = cdb[9] >> 6;
    const std::uint8_t number = cdb[6];
    const std::size_t allocation = bigEndian(cdb.subspan(7), 2);
    Response r;

    switch (format) {
    case 0: {
        // 0xAA asks for the lead-out alone. Another number gives the tracks from that one on and
        // then the lead-out, and 0 gives them all.
        if (number != 0xAA && number > disc.lastTrack()) return {sense::invalidField};
        r.put(2, static_cast<std::uint8_t>(disc.firstTrack));
        r.put(3, static_cast<std::uint8_t>(disc.lastTrack()));
        int trackNumber = disc.firstTrack;
        for (const Track& track : disc.tracks) {
            if (number != 0xAA && trackNumber >= number) {
                // Each entry is 8 bytes from the current end: control at 1, number at 2, address
                // at 4 to 7. The first one starts at 4, right after the header.
                const std::size_t at = r.size();
                r.put(at + 1, static_cast<std::uint8_t>(0x10 | control(track)));
                r.put(at + 2, static_cast<std::uint8_t>(trackNumber));
                putAddress(r, at + 4, track.start, msf);
            }
            ++trackNumber;
        }
        const std::size_t at = r.size();
        r.put(at + 1, static_cast<std::uint8_t>(0x10 | control(disc.tracks.back())));
        r.put(at + 2, 0xAA);
        putAddress(r, at + 4, disc.leadOut(), msf);
        break;
    }
    case 1: { // the first track of the last session
        // Relies on a track being in the last session: the result is used without a check against
        // end().
        const auto last = std::find_if(disc.tracks.begin(), disc.tracks.end(),
                                       [&](const Track& t) { return t.session == disc.sessions(); });
        r.put(2, 1);
        r.put(3, static_cast<std::uint8_t>(disc.sessions()));
        r.put(5, static_cast<std::uint8_t>(0x10 | control(*last)));
        r.put(6, static_cast<std::uint8_t>(disc.firstTrack + (last - disc.tracks.begin())));
        putAddress(r, 8, last->start, msf);
        break;
    }
    case 2: { // the full TOC: the lead-in's points of every session, in MSF
        r.put(2, 1);
        r.put(3, static_cast<std::uint8_t>(disc.sessions()));
        auto point = [&](int session, std::uint8_t adrControl, std::uint8_t pointNumber, Msf atime, Msf p) {
            r.append({static_cast<std::uint8_t>(session), adrControl, 0, pointNumber, atime.minute, atime.second,
                      atime.frame, 0, p.minute, p.second, p.frame});
        };
        // Each session needs at least one track and its own entry in leadOuts, since front(),
        // back() and the index are used unchecked.
        for (int session = 1; session <= disc.sessions(); ++session) {
            std::vector<std::pair<int, const Track*>> own;
            for (std::size_t i = 0; i < disc.tracks.size(); ++i)
                if (disc.tracks[i].session == session)
                    own.emplace_back(disc.firstTrack + static_cast<int>(i), &disc.tracks[i]);
            // A session with a data track on a disc of several sessions is marked 0x20 in A0;
            // other sessions get 0x00.
            const bool xa = std::any_of(own.begin(), own.end(), [](const auto& t) { return t.second->data; }) &&
                            disc.sessions() > 1;
            const auto adr = [](const Track& t) { return static_cast<std::uint8_t>(0x10 | control(t)); };
            point(session, adr(*own.front().second), 0xA0, {0, 0, 0},
                  {static_cast<std::uint8_t>(own.front().first), static_cast<std::uint8_t>(xa ? 0x20 : 0x00), 0});
            point(session, adr(*own.back().second), 0xA1, {0, 0, 0},
                  {static_cast<std::uint8_t>(own.back().first), 0, 0});
            point(session, adr(*own.back().second), 0xA2, {0, 0, 0},
                  msfOf(disc.leadOuts[static_cast<std::size_t>(session - 1)]));
            for (const auto& [n, track] : own)
                point(session, adr(*track), static_cast<std::uint8_t>(n), {0, 0, 0}, msfOf(track->start));
            if (session < disc.sessions()) // B0: where the next session's program area may start
                point(session, 0x50, 0xB0, msfOf(disc.leadOuts[static_cast<std::size_t>(session - 1)] + 6750 + 4500),
                      msfOf(disc.leadOut()));
        }
        break;
    }
    case 5: // CD-Text: the packs as the lead-in carries them; none: the header alone
        r.put(3, 0);
        r.append(disc.cdText);
        break;
    default: return {sense::invalidField};
    }
    // The length field does not count its own two bytes. A TOC of one track and the lead-out has 4
    // + 8 + 8 = 20 bytes and says 18.
    r.putBigEndian(0, static_cast<std::uint32_t>(r.size() - 2), 2);
    return r.deliver(data, allocation);
}

Outcome Drive::readCd(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data)
{
    const int expected = (cdb[1] >> 2) & 0x07; // 0 any, 1 CD-DA, 2 and up data
    // Read as signed, so FF FF FF FF is -1 and is refused as out of range below.
    const auto lba = static_cast<std::int64_t>(static_cast<std::int32_t>(bigEndian(cdb.subspan(2), 4)));
    const auto count = static_cast<std::int64_t>(bigEndian(cdb.subspan(6), 3));
    const std::uint8_t fields = cdb[9];
    const int c2Field = (fields >> 1) & 0x03; // 1: the C2 pointers, 2: and the block error byte
    if (c2Field == 3 || cdb[10] != 0) return {sense::invalidField};
    if (c2Field != 0 && !options_.c2Pointers) return {sense::invalidField};
    if (const Sense s = readiness(); s.key != 0) return {s};
    const Disc& disc = *disc_;
    // The whole range is checked before a sector moves, so a read that runs past the lead-out
    // transfers nothing. A count of 0 passes and ends well with no bytes.
    if (lba < 0 || lba + count > disc.leadOut()) return {sense::outOfRange, 0, lba};

    const std::int64_t perSector = 1'000'000 / (75LL * speed_);
    Outcome outcome;
    std::vector<std::uint8_t> sector;
    for (std::int64_t at = lba; at < lba + count; ++at) {
        const Track* track = disc.trackAt(at);
        // A sector below the lead-out may still belong to no track. The read stops there, and the
        // outcome counts the bytes already delivered.
        if (!track) return {sense::outOfRange, outcome.transferred, at};
        if ((expected == 1 && track->data) || (expected >= 2 && !track->data))
            return {sense::illegalModeForTrack, outcome.transferred, at};
        spend(perSector);
        // The value is how many more reads fail: a positive one counts down to 0, when the sector
        // reads well, and a negative one fails for good. A value of 2 gives two errors and then
        // data. The lookup goes through disc_ because the count is changed.
        if (const auto bad = disc_->unreadable.find(at); bad != disc_->unreadable.end() && bad->second != 0) {
            if (bad->second > 0) --bad->second;
            spend(options_.unreadableCost.count() * 1000);
            return {sense::unrecoveredRead, outcome.transferred, at};
        }
        sector.clear();
        std::array<std::uint8_t, c2Bytes> pointers{};
        if (track->data) {
            dataSector(at, fields, sector);
        } else if (fields & 0xF8) {
            sector.resize(bytesPerSector);
            test::fillPattern(at, 1, std::as_writable_bytes(std::span(sector)));
            // The damage is done whether or not C2 was asked for: without the pointers the host
            // gets changed bytes and a good outcome.
            if (const auto marginal = disc.marginal.find(at); marginal != disc.marginal.end()) {
                for (const int byte : marginal->second.bytes) {
                    if (byte < 0 || byte >= bytesPerSector) continue;
                    sector[static_cast<std::size_t>(byte)] = damaged(sector[static_cast<std::size_t>(byte)], byte);
                    // The first byte of each eight has the highest bit. Byte 10 is bit 0x20 of
                    // pointer byte 1.
                    pointers[static_cast<std::size_t>(byte / 8)] |= static_cast<std::uint8_t>(0x80 >> (byte % 8));
                }
            }
        }
        // The pointers follow the sector's own data, and a data track's are all zero. An audio
        // sector takes 2352 + 294 = 2646 bytes, or 2648 with the block error byte and its padding.
        if (c2Field != 0) {
            sector.insert(sector.end(), pointers.begin(), pointers.end());
            if (c2Field == 2) {
                const bool any = std::any_of(pointers.begin(), pointers.end(), [](std::uint8_t b) { return b != 0; });
                sector.insert(sector.end(), {static_cast<std::uint8_t>(any ? 0xFF : 0x00), 0});
            }
        }
        // A buffer too small for the next whole sector ends the transfer.
        if (outcome.transferred + sector.size() > data.size()) break;
        std::copy(sector.begin(), sector.end(), data.begin() + static_cast<std::ptrdiff_t>(outcome.transferred));
        outcome.transferred += sector.size();
    }
    return outcome;
}

Outcome Drive::readSubChannel(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data)
{
    if (cdb[3] != 0x02) return {sense::invalidField}; // only the catalogue number
    if (const Sense s = readiness(); s.key != 0) return {s};
    Response r;
    r.put(1, 0x15); // no audio status
    r.putBigEndian(2, 20, 2);
    r.put(4, 0x02);
    const std::string& number = disc_->catalogue;
    // A number of another length is taken as none: the valid bit and the digits stay zero, and the
    // command still succeeds.
    if (number.size() == 13) {
        r.put(8, 0x80);
        for (std::size_t i = 0; i < 13; ++i) r.put(9 + i, static_cast<std::uint8_t>(number[i]));
    }
    // Fixes the reply at 24 bytes, which fits the 20 written above for what follows the first
    // four.
    r.put(23, 0);
    return r.deliver(data, bigEndian(cdb.subspan(7), 2));
}

Outcome Drive::modeSense(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data)
{
    const int page = cdb[2] & 0x3F;
    // 0x3F asks for all pages and gets the same one, since it is the only page here.
    if (page != 0x2A && page != 0x3F) return {sense::invalidField};
    Response r;
    r.put(7, 0); // no block descriptors
    const std::size_t p = 8;
    r.put(p, 0x2A);
    r.put(p + 1, 0x14);
    r.put(p + 2, 0x03);                                                   // reads CD-R and CD-RW
    r.put(p + 4, 0x71);                                                   // audio play, mode 2 forms, multi-session
    r.put(p + 5, static_cast<std::uint8_t>((options_.readCd ? 0x03 : 0) | // CD-DA commands, accurate stream
                                           (options_.c2Pointers ? 0x10 : 0) | 0x60)); // ISRC, UPC
    const int mechanism = options_.mechanism == Mechanism::tray ? 1 : options_.mechanism == Mechanism::popUp ? 2 : 0;
    // The loading mechanism is in the top three bits, and 0x02 tells whether the door is locked
    // now. An unlocked tray drive gives 0x29.
    r.put(p + 6, static_cast<std::uint8_t>(mechanism << 5 | 0x08 | (locked_ ? 0x02 : 0) | 0x01)); // eject, lock
    r.putBigEndian(p + 8,
                   static_cast<std::uint32_t>(options_.speeds.empty() ? 0 : options_.speeds.back() * kilobytesAt1x), 2);
    r.putBigEndian(p + 10, 256, 2);
    r.putBigEndian(p + 12, 1024, 2);
    r.putBigEndian(p + 14, static_cast<std::uint32_t>(speed_ * kilobytesAt1x), 2);
    // Fills the page up to the 0x14 bytes it announces, making 30 with the 8-byte header.
    r.put(p + 21, 0);
    r.putBigEndian(0, static_cast<std::uint32_t>(r.size() - 2), 2);
    return r.deliver(data, bigEndian(cdb.subspan(7), 2));
}

Outcome Drive::eventStatus(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data)
{
    if ((cdb[1] & 0x01) == 0) return {sense::invalidField}; // only the polled form
    Response r;
    r.put(3, 0x10); // media events are what it tells
    if ((cdb[4] & 0x10) == 0) {
        r.put(2, 0x80); // none asked for that it has
        r.putBigEndian(0, 2, 2);
        return r.deliver(data, bigEndian(cdb.subspan(7), 2));
    }
    MediaEvent event = MediaEvent::none;
    // One event is taken for each request that asks for the media class, oldest first, and it is
    // gone even if the host's buffer is too short for it. With none queued the reply still tells
    // the tray and disc state.
    if (!events_.empty()) {
        event = events_.front();
        events_.pop_front();
    }
    r.put(2, 0x04);
    r.put(4, static_cast<std::uint8_t>(event));
    // The disc bit is set only with the tray in, so a disc on an open tray reads as 0x01, tray
    // open and no medium.
    r.put(5, static_cast<std::uint8_t>((trayOut_ ? 0x01 : 0) | (!trayOut_ && disc_ ? 0x02 : 0)));
    r.put(7, 0);
    r.putBigEndian(0, 6, 2);
    return r.deliver(data, bigEndian(cdb.subspan(7), 2));
}

Outcome Drive::setStreaming(std::span<const std::uint8_t> data)
{
    if (data.size() < 28) return {sense::invalidField};
    const std::uint32_t size = bigEndian(data.subspan(12), 4);
    const std::uint32_t time = bigEndian(data.subspan(16), 4);
    if (time == 0) return {sense::invalidField};
    // The host gives kilobytes and the milliseconds they may take: 4224 in 1000 is 4224 kB/s, or
    // 24x. The product is made in 64 bits because size * 1000 can overflow 32, and the result is
    // capped before it becomes an int.
    setSpeed(static_cast<int>(std::min<std::uint64_t>(std::uint64_t{size} * 1000 / time, 0xFFFF)));
    return {sense::none, 28, {}};
}

} // namespace spindl::fakecd
