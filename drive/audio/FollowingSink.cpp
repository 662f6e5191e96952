#include "drive/audio/FollowingSink.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace spindl {

namespace {

constexpr Milliseconds firstTry{100};
constexpr Milliseconds longestBackOff{1000};
// What a server's output may hold that it took and has not played: its
// buffer and the device's. Kept, so that the next output plays it.
constexpr std::int64_t keptFrames = 4 * 44100;

} // namespace

// What one output pulls from: closed, nothing; open, first its head (what
// the output before it took and never played), then the supplier's frames.
// Counts what it supplied, and keeps the last `kept` frames of it, so that
// the next output can play what this one took and never played.
class FollowingSink::Feed final : public FrameSupplier {
public:
    // `silence` frames of silence, then `frames` (interleaved left, right).
    struct Head {
        std::int64_t silence = 0;
        std::vector<std::int16_t> frames;
    };

    Feed(FrameSupplier& upstream, std::int64_t kept) : upstream_(upstream), capacity_(kept) {}

    Supplied supply(std::span<std::int16_t> out) override { return pass(out.size() / 2, out); }
    Supplied skip(std::size_t frames) override { return pass(frames, {}); }

    void open(Head head)
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        head_ = std::move(head);
        headAt_ = 0;
    }
    void close()
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    // The head of the next output: the last `unheard` frames supplied
    // (silence where they were not kept), then the head not yet supplied,
    // which this feed drops.
    Head handOver(std::int64_t unheard)
    {
        std::lock_guard lock(mutex_);
        unheard = std::clamp<std::int64_t>(unheard, 0, supplied_);
        const std::int64_t known = std::min(unheard, keptCount_);
        Head next{unheard - known, {}};
        next.frames.reserve(static_cast<std::size_t>(2 * (known + headLeft())));
        // At most two runs of the ring: up to its end, then from its start.
        for (std::int64_t i = supplied_ - known; i < supplied_;) {
            const std::int64_t slot = i % capacity_;
            const std::int64_t run = std::min(supplied_ - i, capacity_ - slot);
            const auto from = kept_.begin() + static_cast<std::ptrdiff_t>(2 * slot);
            next.frames.insert(next.frames.end(), from, from + 2 * run);
            i += run;
        }
        const std::int64_t silenceLeft = std::max<std::int64_t>(0, head_.silence - headAt_);
        next.frames.insert(next.frames.end(), static_cast<std::size_t>(2 * silenceLeft), std::int16_t{0});
        const std::int64_t framesAt = std::max<std::int64_t>(0, headAt_ - head_.silence);
        next.frames.insert(next.frames.end(), head_.frames.begin() + static_cast<std::ptrdiff_t>(2 * framesAt),
                           head_.frames.end());
        dropHeadLocked();
        return next;
    }
    // Drops the head not yet supplied and says how long it was.
    std::int64_t dropHead()
    {
        std::lock_guard lock(mutex_);
        return dropHeadLocked();
    }
    std::int64_t supplied()
    {
        std::lock_guard lock(mutex_);
        return supplied_;
    }

private:
    std::int64_t headLength() const { return head_.silence + static_cast<std::int64_t>(head_.frames.size() / 2); }
    std::int64_t headLeft() const { return headLength() - headAt_; }
    std::int64_t dropHeadLocked()
    {
        const std::int64_t left = headLeft();
        head_ = {};
        headAt_ = 0;
        return left;
    }

    // `out` empty: skipped, nothing copied (and kept as silence).
    Supplied pass(std::size_t frames, std::span<std::int16_t> out)
    {
        std::lock_guard lock(mutex_);
        if (!open_) return {};
        const std::int64_t fromHead = std::min(headLeft(), static_cast<std::int64_t>(frames));
        if (!out.empty()) {
            // The head's silence first, then its frames.
            const std::int64_t silent = std::clamp<std::int64_t>(head_.silence - headAt_, 0, fromHead);
            const auto framesAt = head_.frames.begin() + 2 * (headAt_ + silent - head_.silence);
            std::fill_n(out.begin(), 2 * silent, std::int16_t{0});
            std::copy_n(framesAt, 2 * (fromHead - silent), out.begin() + 2 * silent);
        }
        headAt_ += fromHead;
        const auto taken = static_cast<std::size_t>(fromHead);
        Supplied got{taken, false};
        if (taken < frames) {
            const Supplied rest =
                out.empty() ? upstream_.skip(frames - taken) : upstream_.supply(out.subspan(2 * taken));
            got.frames += std::min(rest.frames, frames - taken);
            got.endOfPlay = rest.endOfPlay;
        }
        const auto supplied = out.empty() ? std::span<const std::int16_t>() : out.first(2 * got.frames);
        keep(supplied, static_cast<std::int64_t>(got.frames));
        supplied_ += static_cast<std::int64_t>(got.frames);
        return got;
    }

    // Keeps the `frames` just supplied (silence where `samples` is empty).
    void keep(std::span<const std::int16_t> samples, std::int64_t frames)
    {
        if (capacity_ == 0) return;
        // Made with the first frames: an output that never starts costs nothing.
        if (kept_.empty()) kept_.resize(static_cast<std::size_t>(2 * capacity_));
        const std::int64_t first = std::max<std::int64_t>(0, frames - capacity_);
        for (std::int64_t i = first; i < frames;) {
            const std::int64_t slot = (supplied_ + i) % capacity_;
            const std::int64_t run = std::min(frames - i, capacity_ - slot);
            const auto to = kept_.begin() + static_cast<std::ptrdiff_t>(2 * slot);
            if (samples.empty())
                std::fill(to, to + 2 * run, std::int16_t{0});
            else
                std::copy(samples.begin() + 2 * i, samples.begin() + 2 * (i + run), to);
            i += run;
        }
        keptCount_ = std::min(capacity_, keptCount_ + frames);
    }

    FrameSupplier& upstream_;
    std::mutex mutex_;
    bool open_ = false;
    Head head_;
    std::int64_t headAt_ = 0; // frames of the head supplied
    std::int64_t supplied_ = 0;
    const std::int64_t capacity_;    // frames it keeps
    std::vector<std::int16_t> kept_; // a ring: supplied frame i in slot i % capacity_
    std::int64_t keptCount_ = 0;     // the last frames supplied that it holds
};

FollowingSink::Output::Output() = default;
FollowingSink::Output::Output(Output&&) noexcept = default;
FollowingSink::Output& FollowingSink::Output::operator=(Output&&) noexcept = default;
// The sink first: it stops pulling from its feed.
FollowingSink::Output::~Output()
{
    sink.reset();
}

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
        if (upstream_) return true;
        upstream_ = &supplier;
        std::string why;
        Output server = options_.server ? startServer(why) : Output();
        onServer_ = server.sink != nullptr;
        output_ = onServer_ ? std::move(server) : startSilent();
        output_.feed->open({});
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

FollowingSink::Output FollowingSink::startServer(std::string& why)
{
    Output output;
    output.feed = std::make_unique<Feed>(*upstream_, keptFrames);
    output.sink = options_.server(why);
    if (!output.sink) {
        if (why.empty()) why = "no sound output";
        return {};
    }
    std::uint64_t id = 0;
    {
        std::lock_guard lock(signalMutex_);
        id = ++serverOutput_;
    }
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
    // What it took and did not play passes as silence on the next output.
    output.feed = std::make_unique<Feed>(*upstream_, 0);
    SilentSink::Options silent = options_.silent;
    silent.startError.clear();
    auto sink = std::make_unique<SilentSink>(clock_, silent);
    output.silent = sink.get();
    output.sink = std::move(sink);
    output.sink->start(*output.feed);
    return output;
}

void FollowingSink::takeOver(Output next, Milliseconds since)
{
    // What the output playing now took and never played comes first on the
    // next one, so that supply indices carry on and, where it kept those
    // frames, they are heard after all; so does what it had still to supply
    // for the output before it. It plays up to now before its feed closes.
    output_.sink->heardIndex();
    output_.feed->close();
    const std::int64_t heard = output_.sink->heardIndex();
    next.base = output_.base + heard;
    next.feed->open(output_.feed->handOver(output_.feed->supplied() - heard));
    heldForServer_ = false;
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
    if (!options_.threaded) step();
    {
        std::lock_guard lock(mutex_);
        if (!upstream_) return;
        const bool resumes = paused_ && !paused;
        paused_ = paused;
        const bool silentWithServer = !onServer_ && options_.server;
        // A resume on the silent output tries the server first and holds the
        // silent one meanwhile, so that the server goes on from where the
        // pause stood; only a failed try lets the silent output take up the
        // time since the resume.
        if (paused) {
            heldForServer_ = false;
        } else if (resumes && silentWithServer) {
            heldForServer_ = true;
            resumedAt_ = clock_.now();
        }
        if (!heldForServer_) output_.sink->setPaused(paused);
        std::lock_guard signal(signalMutex_);
        wantServer_ = !paused && silentWithServer;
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
    // The head not yet supplied counts as dropped with the rest.
    output_.base += output_.feed->dropHead();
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
        std::lock_guard lock(mutex_);
        if (std::exchange(heldForServer_, false) && output_.silent) output_.silent->resumeSince(resumedAt_);
        std::lock_guard signal(signalMutex_);
        backOff_ = std::min(backOff_ * 2, longestBackOff);
        nextTry_ = clock_.now() + backOff_;
        return;
    }
    std::lock_guard lock(mutex_);
    if (onServer_) return;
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
