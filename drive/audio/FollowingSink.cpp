/*
 * Keeps one output playing at a time, the server's or the silent one, and hands over between them
 * so that supply indices run on. Each output pulls through a Feed of its own, a gate that
 * takeOver() closes on the old output before it opens the next one's. Losses and due times are
 * only noted under signalMutex_; step() acts on them, from run() when threaded, else from within
 * the calls. Where both locks are held, mutex_ is taken first and signalMutex_ second.
 */
#include "drive/audio/FollowingSink.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace spindl {

namespace {

constexpr Milliseconds firstTry{100};
constexpr Milliseconds longestBackOff{1000};

} // namespace

// What one output pulls from: closed, nothing; open, first `pad` frames of
// silence (standing in for frames the output before it took and never
// played), then the supplier's frames. Counts what it supplied.
class FollowingSink::Feed final : public FrameSupplier {
public:
    explicit Feed(FrameSupplier& upstream) : upstream_(upstream) {}

    Supplied supply(std::span<std::int16_t> out) override { return pass(out.size() / 2, out); }
    Supplied skip(std::size_t frames) override { return pass(frames, {}); }

    void open(std::int64_t pad)
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        pad_ = pad;
    }
    // Waits for a supply in progress, as pass() holds the lock throughout; afterwards supplied()
    // no longer grows and the supplier is free for the next feed.
    void close()
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    // Drops the silence not yet supplied and says how long it was.
    std::int64_t dropPad()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(pad_, 0);
    }
    std::int64_t supplied()
    {
        std::lock_guard lock(mutex_);
        return supplied_;
    }

private:
    // `out` empty: skipped, nothing copied.
    Supplied pass(std::size_t frames, std::span<std::int16_t> out)
    {
        std::lock_guard lock(mutex_);
        if (!open_) return {};
        // With 300 frames of pad and 1024 asked for, 300 go out as silence and up to 724 come from
        // the supplier; both parts count as supplied.
        const auto padded = static_cast<std::size_t>(std::min<std::int64_t>(pad_, static_cast<std::int64_t>(frames)));
        if (!out.empty()) std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(2 * padded), std::int16_t{0});
        pad_ -= static_cast<std::int64_t>(padded);
        Supplied got{padded, false};
        if (padded < frames) {
            const Supplied rest = out.empty() ? upstream_.skip(frames - padded) : upstream_.supply(out.subspan(2 * padded));
            // A count above what was asked for is cut, or the indices would run ahead of the
            // frames.
            got.frames += std::min(rest.frames, frames - padded);
            got.endOfPlay = rest.endOfPlay;
        }
        supplied_ += static_cast<std::int64_t>(got.frames);
        return got;
    }

    FrameSupplier& upstream_;
    std::mutex mutex_;
    bool open_ = false;
    std::int64_t pad_ = 0;
    std::int64_t supplied_ = 0;
};

FollowingSink::Output::Output() = default;
FollowingSink::Output::Output(Output&&) noexcept = default;
// Assign only to an Output that is empty or moved from: members move in order, so a live feed
// would be destroyed before the sink that pulls from it. The swap in takeOver() keeps to this.
FollowingSink::Output& FollowingSink::Output::operator=(Output&&) noexcept = default;
// The sink first: it stops pulling from its feed.
FollowingSink::Output::~Output() { sink.reset(); }

FollowingSink::FollowingSink(Clock& clock, Options options) : clock_(clock), options_(std::move(options)) {}

FollowingSink::~FollowingSink()
{
    {
        // Set under the lock, so that run() cannot miss it between its test and its wait.
        std::lock_guard lock(signalMutex_);
        stopping_ = true;
    }
    signal_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool FollowingSink::start(FrameSupplier& supplier)
{
    {
        std::lock_guard lock(mutex_);
        // A second start keeps the first supplier and still reports success.
        if (upstream_) return true;
        upstream_ = &supplier;
        std::string why;
        Output server = options_.server ? startServer(why) : Output();
        onServer_ = server.sink != nullptr;
        output_ = onServer_ ? std::move(server) : startSilent();
        output_.feed->open(0);
        if (!onServer_ && options_.server) {
            tell("no sound (" + why + "); the disc plays on silently until a sound server answers");
            std::lock_guard signal(signalMutex_);
            nextTry_ = clock_.now() + firstTry;
            backOff_ = firstTry;
        }
    }
    if (options_.threaded && options_.server) thread_ = std::thread([this] { run(); });
    return true;
}

// Runs with mutex_ held from start() but without it from tryServer(), so that there a slow server
// does not hold up other threads' calls. The feed stays closed: the new output gets no frames
// until start() or takeOver() opens it.
FollowingSink::Output FollowingSink::startServer(std::string& why)
{
    Output output;
    output.feed = std::make_unique<Feed>(*upstream_);
    output.sink = options_.server(why);
    if (!output.sink) {
        if (why.empty()) why = "no sound output";
        return {};
    }
    std::uint64_t id = 0;
    {
        std::lock_guard lock(signalMutex_);
        // A failed attempt uses up an id too; a late loss from an earlier output no longer matches
        // and is dropped.
        id = ++serverOutput_;
    }
    // Must not take mutex_: the sink may report with its own lock held while another thread holds
    // mutex_ and waits for that lock.
    output.sink->onLoss([this, id] {
        {
            std::lock_guard lock(signalMutex_);
            if (id != serverOutput_) return;
            lossPending_ = true;
            lostAt_ = clock_.now();
        }
        signal_.notify_all();
    });
    if (!output.sink->start(*output.feed)) {
        why = output.sink->lastError();
        if (why.empty()) why = "the sound output did not start";
        return {};
    }
    return output;
}

FollowingSink::Output FollowingSink::startSilent()
{
    Output output;
    output.feed = std::make_unique<Feed>(*upstream_);
    SilentSink::Options silent = options_.silent;
    silent.startError.clear();
    auto sink = std::make_unique<SilentSink>(clock_, silent);
    // Kept under its own type for resumeSince(), which AudioSink does not have.
    output.silent = sink.get();
    output.sink = std::move(sink);
    output.sink->start(*output.feed);
    return output;
}

// With base 0, 44100 frames supplied and 30000 heard, the next base is 30000 and its pad 14100, so
// the first frame it takes from the supplier has index 44100, just as it would have had before.
void FollowingSink::takeOver(Output next, Milliseconds since)
{
    // What the output playing now took and never played passes as silence
    // at the head of the next one, so that supply indices carry on; so does
    // the silence it had still to supply for the output before it. It plays
    // up to now before its feed closes.
    output_.sink->heardIndex();
    // Closed before the counts are read, so that no frame taken in between goes missing from the
    // pad.
    output_.feed->close();
    const std::int64_t heard = output_.sink->heardIndex();
    next.base = output_.base + heard;
    next.feed->open(std::max<std::int64_t>(0, output_.feed->supplied() - heard) + output_.feed->dropPad());
    if (!paused_) {
        if (next.silent)
            next.silent->resumeSince(since);
        else
            next.sink->setPaused(false);
    }
    std::swap(output_, next);
    if (!title_.empty()) output_.sink->setTitle(title_);
    // `next` now holds the output that played, which ends here.
}

void FollowingSink::setPaused(bool paused)
{
    // Inline, a pending loss is dealt with first; the step at the end lets a resume try the server
    // within this call.
    if (!options_.threaded) step();
    {
        std::lock_guard lock(mutex_);
        if (!upstream_) return;
        paused_ = paused;
        output_.sink->setPaused(paused);
        std::lock_guard signal(signalMutex_);
        // A pause clears this and so ends the retries.
        wantServer_ = !paused && !onServer_ && options_.server;
        // A resume on the silent output tries the server at once.
        if (wantServer_) nextTry_ = std::min(nextTry_, clock_.now());
    }
    signal_.notify_all();
    if (!options_.threaded) step();
}

void FollowingSink::setTitle(const std::string& title)
{
    std::lock_guard lock(mutex_);
    title_ = title;
    if (output_.sink) output_.sink->setTitle(title);
}

void FollowingSink::discard()
{
    if (!options_.threaded) step();
    std::lock_guard lock(mutex_);
    if (!upstream_) return;
    // Silence not yet supplied counts as dropped with the rest.
    output_.base += output_.feed->dropPad();
    output_.sink->discard();
}

std::int64_t FollowingSink::heardIndex()
{
    if (!options_.threaded) step();
    std::lock_guard lock(mutex_);
    if (!upstream_) return 0;
    // The maximum holds the index still should an output report less than was already returned.
    lastHeard_ = std::max(lastHeard_, output_.base + output_.sink->heardIndex());
    return lastHeard_;
}

bool FollowingSink::onServer()
{
    if (!options_.threaded) step();
    std::lock_guard lock(mutex_);
    return onServer_;
}

void FollowingSink::step()
{
    bool lost = false;
    bool due = false;
    Milliseconds lostAt{0};
    {
        std::lock_guard lock(signalMutex_);
        lost = std::exchange(lossPending_, false);
        lostAt = lostAt_;
        // A loss goes first, and fallBack() then sets the time of the next try.
        due = !lost && wantServer_ && clock_.now() >= nextTry_;
    }
    if (lost) fallBack(lostAt);
    if (due) tryServer();
}

void FollowingSink::fallBack(Milliseconds lostAt)
{
    std::lock_guard lock(mutex_);
    if (!onServer_) return;
    // Read before the takeover, which swaps the lost output out and destroys it.
    const std::string why = output_.sink->lastError();
    takeOver(startSilent(), lostAt);
    onServer_ = false;
    {
        std::lock_guard signal(signalMutex_);
        wantServer_ = !paused_;
        // Counted from the loss, not from now, so a late step may find the try already due.
        nextTry_ = lostAt + firstTry;
        backOff_ = firstTry;
    }
    tell("sound lost (" + (why.empty() ? std::string("the sound output ended") : why) +
         "); the disc plays on silently until the sound server answers again");
}

void FollowingSink::tryServer()
{
    std::string why;
    Output server = startServer(why);
    if (!server.sink) {
        std::lock_guard signal(signalMutex_);
        // The wait goes from 100 to 200, 400, 800 and then 1000 ms: if attempts take no time, they
        // come 100, 300, 700, 1500 and 2500 ms after the loss.
        backOff_ = std::min(backOff_ * 2, longestBackOff);
        nextTry_ = clock_.now() + backOff_;
        return;
    }
    std::lock_guard lock(mutex_);
    if (onServer_) return;
    // paused_ is read under mutex_, so a pause made while the server was starting leaves the new
    // output paused.
    takeOver(std::move(server), clock_.now());
    onServer_ = true;
    {
        std::lock_guard signal(signalMutex_);
        wantServer_ = false;
    }
    tell("sound is back");
}

void FollowingSink::run()
{
    std::unique_lock lock(signalMutex_);
    while (!stopping_) {
        const Milliseconds now = clock_.now();
        if (lossPending_ || (wantServer_ && now >= nextTry_)) {
            // step() takes signalMutex_ itself. The state is tested again before the next wait, so
            // a signal sent meanwhile is not lost.
            lock.unlock();
            step();
            lock.lock();
            continue;
        }
        if (wantServer_)
            signal_.wait_for(lock, std::chrono::milliseconds((nextTry_ - now).count()));
        else
            signal_.wait(lock);
    }
}

// Called with mutex_ held, so the reporter must not call back into this sink.
void FollowingSink::tell(const std::string& line)
{
    if (options_.report) options_.report(line);
}

} // namespace spindl
