/*
 * Answers GET requests from a disk cache or, one at a time, from the server. get() puts a request
 * in ready_ when the cache holds its answer, else in queue_, and schedule() asks the owner for the
 * next wake(). wake() hands out the ready answers, gives up on a late request and sends the head
 * of queue_. The client's response arrives in answered(), which keeps it and passes it to
 * finish(), or leaves the head in place to be sent again. While inFlight_ is not 0, it belongs to
 * the head of queue_.
 */
#include "titles/WebService.h"

#include "platform/UserFile.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace spindl::titles {

namespace {

constexpr const char* notFoundSuffix = ".not-found";
// A Retry-After beyond this is taken as this.
constexpr std::int64_t longestRetryAfter = 60 * 60;

// Retry-After as delta-seconds; nothing for a date or a text that does not read.
std::optional<Milliseconds> retryAfter(const std::string& text)
{
    std::int64_t seconds = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be a number: "120" gives 120000 ms and "7200" is cut to 3600000 ms,
    // while "", "5x" and a number too large for 64 bits give nothing.
    if (fault != std::errc() || end != text.data() + text.size() || seconds < 0) return std::nullopt;
    return Milliseconds(std::min(seconds, longestRetryAfter) * 1000);
}

} // namespace

WebService::WebService(HttpClient& client, Clock& clock, std::function<void(Milliseconds at)> wakeAt, Options options)
    : client_(client),
      clock_(clock),
      wakeAt_(std::move(wakeAt)),
      options_(std::move(options))
{
}

WebService::~WebService()
{
    // The callback given to the client holds `this`, so the request must not outlive the service.
    if (inFlight_ != 0) client_.abort(inFlight_);
}

std::string WebService::cachePath(const std::string& cacheName) const
{
    return options_.cacheDirectory + "/" + cacheName;
}

std::int64_t WebService::wallNow() const
{
    if (options_.wallSeconds) return options_.wallSeconds();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<WebService::Answer> WebService::fromCache(const Request& request) const
{
    if (request.cacheName.empty() || options_.cacheDirectory.empty() || request.refresh) return std::nullopt;
    const std::string path = cachePath(request.cacheName);
    std::string error;
    if (auto body = readWholeFile(path, error)) return Answer{Answer::Outcome::found, std::move(*body), path, {}, true};
    if (const auto marker = readWholeFile(path + notFoundSuffix, error)) {
        std::int64_t since = 0;
        std::from_chars(marker->data(), marker->data() + marker->size(), since);
        const std::int64_t now = wallNow();
        // A marker that does not read leaves `since` at 0, long expired by the system clock, and
        // one from the future, as after the clock was set back, is ignored. With the default of
        // 86400 s, a marker written at 1000000 holds through 1086399.
        if (since <= now && now - since < options_.notFoundFor)
            return Answer{Answer::Outcome::notFound, {}, {}, {}, true};
    }
    return std::nullopt;
}

WebService::Ticket WebService::get(Request request, Done done)
{
    const Ticket ticket = nextTicket_++;
    // Read before the request is moved away. Even a cached answer waits in ready_ for wake(), so
    // the caller has its ticket before `done` runs.
    auto cached = fromCache(request);
    if (cached)
        ready_.push_back({ticket, std::move(request), std::move(done), std::move(*cached)});
    else
        queue_.push_back({ticket, std::move(request), std::move(done), {}});
    schedule();
    return ticket;
}

void WebService::cancel(Ticket ticket)
{
    const auto match = [ticket](const Pending& p) { return p.ticket == ticket; };
    if (const auto found = std::find_if(ready_.begin(), ready_.end(), match); found != ready_.end()) {
        ready_.erase(found);
        return;
    }
    const auto found = std::find_if(queue_.begin(), queue_.end(), match);
    if (found == queue_.end()) return;
    // nextSend_ stays as it is, so the spacing counts from an aborted request too.
    if (found == queue_.begin() && inFlight_ != 0) {
        client_.abort(inFlight_);
        inFlight_ = 0;
    }
    queue_.erase(found);
    schedule();
}

void WebService::keepAsNotFound(const std::string& cacheName)
{
    keep(cacheName, {}, false);
}

void WebService::forget(const std::string& cacheName)
{
    if (cacheName.empty() || options_.cacheDirectory.empty()) return;
    std::remove(cachePath(cacheName).c_str());
}

void WebService::keep(const std::string& cacheName, const std::string& body, bool found)
{
    if (cacheName.empty() || options_.cacheDirectory.empty()) return;
    const std::string path = cachePath(cacheName);
    std::string error;
    // The body and the marker replace each other. A body left behind would win over a new marker,
    // as fromCache() looks for the body first.
    if (found) {
        std::remove((path + notFoundSuffix).c_str());
        replaceFile(path, body, error);
    } else {
        std::remove(path.c_str());
        replaceFile(path + notFoundSuffix, std::to_string(wallNow()), error);
    }
}

void WebService::wake()
{
    wakeAsked_.reset();
    const Milliseconds now = clock_.now();
    if (inFlight_ != 0 && now >= deadline_) {
        client_.abort(inFlight_);
        inFlight_ = 0;
        finish({Answer::Outcome::failed,
                {},
                {},
                "no answer within " + std::to_string(options_.timeout.count() / 1000) + " s"});
    }
    // A `done` may queue more; those wait for the next wake.
    for (std::size_t count = ready_.size(); count > 0 && !ready_.empty(); --count) {
        Pending ready = std::move(ready_.front());
        ready_.pop_front();
        if (ready.done) ready.done(ready.answer);
    }
    if (inFlight_ == 0 && !queue_.empty() && clock_.now() >= nextSend_) send();
    schedule();
}

void WebService::send()
{
    Pending& head = queue_.front();
    const Milliseconds now = clock_.now();
    nextSend_ = now + options_.spacing;
    deadline_ = now + options_.timeout;
    inFlight_ = client_.get(head.request.url, options_.userAgent,
                            [this](HttpResponse response) { answered(std::move(response)); });
}

void WebService::answered(HttpResponse response)
{
    inFlight_ = 0;
    if (queue_.empty()) return;
    if (response.status == 503 || response.status == 429) {
        // The service is busy: the same request again, later.
        Milliseconds wait;
        if (const auto asked = retryAfter(response.retryAfter)) {
            wait = *asked;
        } else {
            // With the default options the waits run 2, 4, 8, 16, 32, 60 and again 60 s. A wait
            // taken from Retry-After leaves backOff_ unchanged.
            backOff_ =
                std::min(backOff_ == Milliseconds(0) ? options_.firstBackOff : backOff_ * 2, options_.longestBackOff);
            wait = backOff_;
        }
        // The later time wins, so a short Retry-After cannot undercut the spacing. Sent at 0 ms
        // and refused at 200 ms, a request goes out again at 1000 ms for "0" and at 5200 ms for
        // "5". Those queued behind it wait as well.
        nextSend_ = std::max(nextSend_, clock_.now() + wait);
        schedule();
        return;
    }
    backOff_ = Milliseconds(0);
    // Refers into the head of the queue, so it is valid until finish() pops that.
    const std::string& cacheName = queue_.front().request.cacheName;
    Answer answer;
    if (response.status == 200) {
        // Kept before the body is moved into the answer, and before `done` runs, which may then
        // drop or replace it through forget() or keepAsNotFound().
        keep(cacheName, response.body, true);
        answer = {Answer::Outcome::found,
                  std::move(response.body),
                  cacheName.empty() || options_.cacheDirectory.empty() ? std::string() : cachePath(cacheName),
                  {}};
    } else if (response.status == 404) {
        keep(cacheName, {}, false);
        answer = {Answer::Outcome::notFound, {}, {}, {}};
    } else if (response.status == 0) {
        answer = {Answer::Outcome::failed, {}, {}, response.error.empty() ? "no answer" : response.error};
    } else {
        answer = {Answer::Outcome::failed, {}, {}, "the server answered " + std::to_string(response.status)};
    }
    finish(std::move(answer));
    schedule();
}

// Needs a queue that is not empty and inFlight_ already at 0, or the next head would pass for the
// request that was sent.
void WebService::finish(Answer answer)
{
    // Off the queue before `done` runs: it may queue or cancel.
    Done done = std::move(queue_.front().done);
    queue_.pop_front();
    if (done) done(answer);
}

void WebService::schedule()
{
    std::optional<Milliseconds> at;
    // Ready answers are due at once. With a request under way nothing else can be sent, so its
    // deadline is the next time that matters.
    if (!ready_.empty()) {
        at = clock_.now();
    } else if (inFlight_ != 0) {
        at = deadline_;
    } else if (!queue_.empty()) {
        at = std::max(nextSend_, clock_.now());
    }
    // wake() clears wakeAsked_, so a wake that came early can ask for the same time again.
    if (!at || (wakeAsked_ && *wakeAsked_ == *at)) return;
    wakeAsked_ = at;
    if (wakeAt_) wakeAt_(*at);
}

} // namespace spindl::titles
