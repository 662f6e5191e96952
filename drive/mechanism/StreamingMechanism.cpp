#include "drive/mechanism/StreamingMechanism.h"

#include "drive/mechanism/DiscReader.h"
#include "drive/mechanism/SampleRing.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

namespace spindl {

namespace {

constexpr std::int64_t perFrame = cd::samplesPerSector;

} // namespace

// What exists once the first play has begun: the ring, its reader and the
// sink, which pulls from the ring (through the inline reading when there is
// no reader thread).
struct StreamingMechanism::Stream {
    Stream(DiscSource& source, bool threaded, bool deemphasis) : reader(source, ring, threaded, deemphasis)
    {
        if (!threaded) inlineReading.emplace(ring, reader);
    }
    FrameSupplier& supplier() { return inlineReading ? static_cast<FrameSupplier&>(*inlineReading) : ring; }

    // Destroyed in reverse: the sink stops pulling before the reader and the
    // ring go.
    SampleRing ring;
    DiscReader reader;
    std::optional<InlineReading> inlineReading;
    std::unique_ptr<AudioSink> sink;
};

StreamingMechanism::StreamingMechanism(DiscSource& source, Options options)
    : source_(source),
      options_(std::move(options))
{
    if (!options_.sink) throw std::invalid_argument("the streaming drive needs a sound output");
}

StreamingMechanism::~StreamingMechanism()
{
    // The move goes on with the source and the ring: it ends first.
    if (doorMove_.valid()) doorMove_.wait();
}

DriveStatus StreamingMechanism::status()
{
    if (doorMove_.valid()) {
        // The source is not asked while its door moves.
        if (doorMove_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return {TrayState::settling, TransportState::stopped, 0};
        const bool moved = takeUpDoorMove(doorOpening_, doorMove_.get());
        if (std::exchange(resumeIfRefused_, false) && !moved) resume();
    }
    const TrayState tray = source_.tray();
    // A disc changed by hand is a new disc, even under a play.
    const std::uint64_t byHand = source_.changesByHand();
    const bool changedByHand = byHand != changesByHand_;
    changesByHand_ = byHand;
    const DiscToc* toc = tray == TrayState::loaded ? source_.toc() : nullptr;
    if (!toc) {
        if (loaded_) forget();
        return {tray == TrayState::loaded ? TrayState::empty : tray, TransportState::stopped, 0};
    }
    if (!loaded_ || changedByHand || (transport_ == TransportState::stopped && *toc != sourceToc_)) load(*toc);
    if (!toc_) return {TrayState::empty, TransportState::stopped, 0};

    if (transport_ != TransportState::playing) {
        const std::int64_t at = here();
        if (stream_) tellUnreadable();
        return {TrayState::loaded, transport_, at / perFrame};
    }
    // One look at the sink and the ring: a poll while playing stays cheap.
    const Heard heard = heardInStretch();
    if (heard.at >= heard.end) {
        stream_->sink->setPaused(true);
        position_ = heard.at;
        transport_ = TransportState::stopped;
    }
    // After the look: an inline reader has just read.
    tellUnreadable();
    if (!titles_.empty()) showTitle(heard.at / perFrame);
    return {TrayState::loaded, transport_, heard.at / perFrame};
}

const DiscToc* StreamingMechanism::toc() const
{
    return toc_.get();
}

void StreamingMechanism::tellUnreadable()
{
    const auto where = [this](std::int64_t sector) {
        const std::size_t track = toc_->trackAt(sector);
        return "track " + std::to_string(track + 1) + " at " +
               cd::minutesSecondsText(sector - toc_->tracks[track].start);
    };
    for (const Unreadable& run : stream_->reader.takeUnreadable()) {
        if (!options_.report) continue;
        options_.report("cannot read " + where(run.first) +
                        (run.concealed ? "; the sound there is concealed" : "; it plays as silence"));
    }
    const std::optional<std::int64_t> faster = stream_->reader.takeReadFaster();
    if (faster && options_.report)
        options_.report("the disc reads slowly at " + where(*faster) +
                        "; the drive reads faster until a minute of it reads cleanly");
}

void StreamingMechanism::forget()
{
    if (stream_) {
        stream_->ring.clear();
        stream_->sink->setPaused(true);
        stream_->sink->discard();
        stream_->reader.takeUnreadable(); // of the disc gone by
        stream_->reader.takeReadFaster();
    }
    loaded_ = false;
    toc_.reset();
    info_ = {};
    titles_.clear();
    titledTrack_ = 0;
    transport_ = TransportState::stopped;
    position_ = 0;
}

void StreamingMechanism::load(const DiscToc& toc)
{
    forget();
    sourceToc_ = toc;
    loaded_ = true;
    if (auto readable = readableToc(toc)) toc_ = std::make_shared<const DiscToc>(std::move(*readable));
    info_ = source_.info();
    for (const TrackInfo& track : info_.tracks) titles_.push_back(track.title);
}

void StreamingMechanism::setTrackTitles(std::vector<std::string> titles)
{
    if (!toc_ || titles == titles_) return;
    titles_ = std::move(titles);
    titledTrack_ = 0;
}

void StreamingMechanism::showTitle(std::int64_t frame)
{
    const std::size_t number = toc_->trackAt(frame) + 1;
    if (number == titledTrack_) return;
    titledTrack_ = number;
    stream_->sink->setTitle(number <= titles_.size() ? titles_[number - 1] : std::string());
}

void StreamingMechanism::ensureStream()
{
    if (stream_) return;
    stream_ = std::make_unique<Stream>(source_, options_.threaded, options_.deemphasis);
    stream_->sink = options_.sink();
    if (!stream_->sink || !stream_->sink->start(stream_->supplier()))
        throw std::logic_error("the sound output broke its promise to start");
    stream_->ring.setChannels(channels_);
}

void StreamingMechanism::restart(std::int64_t from, std::int64_t to)
{
    Stream& s = *stream_;
    // In this order: once the ring is cleared nothing old can be supplied, so
    // after the discard the sink's next frame is the new stretch's first.
    s.ring.clear();
    s.sink->discard();
    s.ring.start(from, to, toc_);
}

StreamingMechanism::Heard StreamingMechanism::heardInStretch()
{
    if (!stream_) return {position_, position_};
    const SampleRing::Heard heard = stream_->ring.heard(stream_->sink->heardIndex());
    return {heard.at.value_or(position_), heard.end};
}

std::int64_t StreamingMechanism::heard()
{
    return heardInStretch().at;
}

std::int64_t StreamingMechanism::here()
{
    // Paused, the sink's heard index settles a moment after the pause.
    return transport_ == TransportState::stopped ? position_ : heard();
}

void StreamingMechanism::play(std::optional<std::int64_t> from, std::int64_t to)
{
    ensureStream();
    Stream& s = *stream_;
    const std::int64_t start = from ? *from * perFrame : here();
    const std::int64_t end = to * perFrame;
    // Going on from where the sink stands keeps what is queued.
    const bool goesOn = start == heard() && s.ring.setEnd(end);
    if (!goesOn) restart(start, end);
    transport_ = TransportState::playing;
    s.sink->setPaused(false);
}

void StreamingMechanism::pause()
{
    stream_->sink->setPaused(true);
    position_ = heard();
    transport_ = TransportState::paused;
}

void StreamingMechanism::resume()
{
    transport_ = TransportState::playing;
    stream_->sink->setPaused(false);
}

void StreamingMechanism::stop()
{
    if (transport_ == TransportState::playing) {
        stream_->sink->setPaused(true);
        position_ = heard();
    }
    transport_ = TransportState::stopped;
}

void StreamingMechanism::seek(std::int64_t frame)
{
    stop();
    position_ = frame * perFrame;
    // Read ahead from there, so that a play that follows has sound at once.
    if (stream_ && toc_) restart(position_, toc_->leadOut() * perFrame);
}

namespace {

// The move itself, on any thread, while nothing else asks the source.
StreamingMechanism::DoorOutcome moveTray(DiscSource& source, SampleRing* ring, bool open)
{
    // The source moves no door while a read is in flight.
    if (ring) ring->hold();
    StreamingMechanism::DoorOutcome outcome{open ? source.openTray() : source.closeTray(), {}};
    if (!outcome.moved) outcome.why = source.lastError();
    if (ring) ring->release();
    return outcome;
}

} // namespace

bool StreamingMechanism::moveDoor(bool open)
{
    SampleRing* ring = stream_ ? &stream_->ring : nullptr;
    if (!options_.threaded) return takeUpDoorMove(open, moveTray(source_, ring, open));
    // A real drive's call returns only once its tray has moved, seconds
    // later: the move runs on a thread of its own and the door reads
    // settling meanwhile. A play is held; a refusal lets it go on.
    resumeIfRefused_ = transport_ == TransportState::playing;
    if (resumeIfRefused_) pause();
    doorOpening_ = open;
    doorMove_ =
        std::async(std::launch::async, [&source = source_, ring, open] { return moveTray(source, ring, open); });
    return true;
}

bool StreamingMechanism::takeUpDoorMove(bool open, const DoorOutcome& outcome)
{
    if (outcome.moved) {
        forget();
        return true;
    }
    if (options_.report) {
        options_.report(std::string(open ? "the door did not open" : "the door did not close") +
                        (outcome.why.empty() ? std::string() : ": " + outcome.why));
    }
    return false;
}

bool StreamingMechanism::openDoor()
{
    return moveDoor(true);
}
bool StreamingMechanism::closeDoor()
{
    return moveDoor(false);
}

void StreamingMechanism::setChannels(Channels channels)
{
    channels_ = channels;
    if (stream_) stream_->ring.setChannels(channels);
}

Milliseconds StreamingMechanism::steadyFor()
{
    const DriveStatus now = status();
    // A door moving on its own thread leaves the source alone until it returns.
    if (now.tray == TrayState::settling) return doorMove_.valid() ? Milliseconds(0) : source_.settlesIn();
    if (now.transport != TransportState::playing) return Milliseconds::max();
    const Heard heard = heardInStretch();
    const std::int64_t remaining = std::max<std::int64_t>(0, heard.end - heard.at);
    const std::int64_t ms = remaining * 1000 / cd::sampleRate;
    return Milliseconds(ms - ms / 100);
}

} // namespace spindl
