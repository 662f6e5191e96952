#pragma once

#include "drive/audio/AudioSink.h"
#include "drive/disc/DiscSource.h"
#include "drive/mechanism/DriveMechanism.h"
#include "platform/Clock.h"

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace spindl {

// A drive mechanism that plays a disc source through a sound output.
//
// A reader fills a ring of about two seconds from the source; the sink pulls
// from the ring. The position a status gives while playing is the heard
// position: where the sink's heard index has got to in the frames supplied,
// never the wall clock, and a play has ended once the stream has drained to
// its end point. Pause corks the sink and resume uncorks it; a seek, or a play
// from elsewhere, drops what is queued (the sink's discard and a new
// generation of the ring). A play that goes on from where the drive stands
// keeps what is queued. Channels that are off are silenced in the samples.
// Data tracks play as silence.
//
// The door comes from the source: settling reads "not ready"; the reader is
// held while the door moves, as the source asks. Threaded, a door command is
// taken at once and the move, which blocks on a real drive until the tray
// has moved, runs on a thread of its own; the door reads settling until it
// has returned and a play is held meanwhile. A move the source refuses then
// is reported, the play goes on, and the door reads as it is. Inline, the
// move is made within the command, and a refused one fails it. A change of disc noticed
// while stopped loads the new table of contents. A table of contents that
// breaks the source's contract reads as an empty tray; more than 99 tracks
// are cut to 99.
//
// A part of the disc the source cannot read (a sector of a real drive, a
// file cut short or gone, a frame a sound file cannot decode) plays in time
// as the source gives it, silent or concealed, and is told to the reporter
// once a stretch, on the next status, in one line with the track and the
// time in it:
//   "cannot read track 2 at 1:00; the sound there is concealed"
//   "cannot read track 1 at 0:06; it plays as silence"
// The sources only say what they could not read; the drive alone tells it.
//
// Nothing starts before the first play: then the sink is made and started,
// and the reader (a thread, when threaded). Which output plays when there is
// no sound is not the drive's choice: the factory it is given makes the
// output, and that output's start() does not fail (FollowingSink falls back
// to silence and reconnects on its own; SilentSink is silent throughout).
class StreamingMechanism final : public DriveMechanism {
public:
    // Makes the sound output: never null, and its start() does not fail.
    using SinkFactory = std::function<std::unique_ptr<AudioSink>()>;
    using Reporter = std::function<void(const std::string& line)>;

    struct Options {
        // A reader thread. False: the sink's pulls read on its thread what the
        // ring lacks, for simulated time.
        bool threaded = true;
        // Makes the sound output, on the first play. Required.
        SinkFactory sink;
        // Told, one line each, when the drive refuses to move its door (on
        // the window thread, in a command), what the source cannot read
        // (see above), and where the source's drive was set to read faster
        // to keep up (ReadResult::readFaster), on the next status.
        Reporter report;
        // Tracks marked as pre-emphasised play through the de-emphasis filter.
        bool deemphasis = true;
    };

    // Throws std::invalid_argument without a sink factory.
    StreamingMechanism(DiscSource& source, Options options);
    ~StreamingMechanism() override;
    StreamingMechanism(const StreamingMechanism&) = delete;
    StreamingMechanism& operator=(const StreamingMechanism&) = delete;

    DriveStatus status() override;
    const DiscToc* toc() const override;
    // The loaded disc's titles and codes, read from the source with its table
    // of contents; empty when there is none. While a track plays, the sound
    // output is told its title (AudioSink::setTitle).
    const DiscInfo& info() const { return info_; }
    // The titles the sound output is told, one a track, in place of the
    // disc's own until another disc loads (no disc: ignored); the playing
    // track's new title is told at the next status.
    void setTrackTitles(std::vector<std::string> titles);
    void play(std::optional<std::int64_t> from, std::int64_t to) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(std::int64_t frame) override;
    bool openDoor() override;
    bool closeDoor() override;
    void setChannels(Channels channels) override;
    // While playing, the time the frames up to the end point take to be
    // heard, less 1 % for a sound card's clock running fast; while the tray
    // settles, what the source foresees (zero for a real drive, which cannot
    // tell, and while a door move runs on its thread).
    Milliseconds steadyFor() override;
    std::uint64_t changesByHand() const override { return changesByHand_; }

    // How a door move ended: whether the source took it, and why not.
    struct DoorOutcome {
        bool moved = false;
        std::string why;
    };

private:
    struct Stream;

    // Forgets the disc: the stream ends, stopped at 0.
    void forget();
    void load(const DiscToc& toc);
    // Tells the sound output the title of the track at `frame`, when that is
    // another track than last told.
    void showTitle(std::int64_t frame);
    void ensureStream();
    // A line to the reporter for each stretch the source could not read
    // since the last status.
    void tellUnreadable();
    // A new stretch of the ring from `from` to `to` (disc samples).
    void restart(std::int64_t from, std::int64_t to);
    // Where the sink has got to in the stretch (the position when no stretch
    // is under way), and where the stretch ends.
    struct Heard {
        std::int64_t at;
        std::int64_t end;
    };
    Heard heardInStretch();
    // Where the sink has got to (disc sample); the position when nothing plays.
    std::int64_t heard();
    std::int64_t here(); // heard() while playing, else the position
    bool moveDoor(bool open);
    // The window thread's part once a move has returned: a moved door
    // forgets the disc, a refused one is reported. Returns whether it moved.
    bool takeUpDoorMove(bool open, const DoorOutcome& outcome);

    DiscSource& source_;
    Options options_;
    std::unique_ptr<Stream> stream_;
    bool loaded_ = false;             // sourceToc_ holds the source's table of contents
    std::uint64_t changesByHand_ = 0; // the source's, as of the last look
    DiscToc sourceToc_;               // as the source gave it, to notice a change
    DiscInfo info_;
    std::vector<std::string> titles_;    // what the sound output is told, one a track
    std::size_t titledTrack_ = 0;        // the track whose title the sink was told; 0: none
    std::shared_ptr<const DiscToc> toc_; // as the drive reads it; null: unusable
    TransportState transport_ = TransportState::stopped;
    std::int64_t position_ = 0; // disc sample while stopped or paused
    Channels channels_;
    // The door move under way on its thread (threaded only), where to, and
    // whether a play it held goes on when it is refused.
    std::future<DoorOutcome> doorMove_;
    bool doorOpening_ = false;
    bool resumeIfRefused_ = false;
};

} // namespace spindl
