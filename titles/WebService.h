#pragma once

#include "platform/Clock.h"
#include "titles/HttpClient.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace spindl::titles {

// The player's one way to the web services: GETs answered from a cache on
// disk where it holds the answer, else asked of the server as the services
// ask clients to behave.
//
// - One request at a time, the next sent at least `spacing` after the one
//   before was sent.
// - 503 and 429 are not answers: the request is sent again after the
//   Retry-After header's seconds, else after a back-off that doubles from
//   `firstBackOff` up to `longestBackOff`, for as long as it is not
//   cancelled.
// - A request not answered within `timeout` of being sent has failed.
// - An answer (200) is kept in the cache under the request's cache name for
//   good; "not found" (404) is kept for `notFoundFor` of wall-clock time.
//   Each is written to a new file and renamed over the old.
//
// Contract: called on the thread the HTTP client runs on. Time is the
// clock's: the service asks through `wakeAt` to be woken at a time, and its
// owner then calls wake() at that time or soon after (a later wakeAt
// replaces an earlier one). A request's `done` runs once, from wake() or
// from the client's answer, never inside get() or cancel(), and not after
// its cancel().
class WebService {
public:
    struct Options {
        std::string userAgent;      // "Program/version ( contact )"
        std::string cacheDirectory; // empty: nothing kept
        Milliseconds spacing{1000};
        Milliseconds timeout{10000};
        Milliseconds firstBackOff{2000};
        Milliseconds longestBackOff{60000};
        std::int64_t notFoundFor = 24 * 60 * 60; // seconds
        // Seconds of the wall clock, which alone outlives a run; empty: the system's.
        std::function<std::int64_t()> wallSeconds;
    };

    struct Request {
        std::string url;
        // The file within the cache that keeps the answer ("musicbrainz/ID.json"); empty: not kept.
        std::string cacheName;
        // Asks the server even where the cache holds an answer.
        bool refresh = false;
    };

    struct Answer {
        enum class Outcome { found, notFound, failed };
        Outcome outcome = Outcome::failed;
        std::string body;
        std::string path;    // with found and a cache name: the file that keeps the body
        std::string why;     // with failed: one line
        bool cached = false; // answered from the cache, not the server
    };

    using Done = std::function<void(const Answer&)>;
    using Ticket = std::uint64_t;

    WebService(HttpClient& client, Clock& clock, std::function<void(Milliseconds at)> wakeAt, Options options);
    ~WebService();
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    // Queues `request`; `done` gets its answer. Returns its ticket, never 0.
    Ticket get(Request request, Done done);
    // Forgets a request: one under way is aborted; its `done` is not called.
    void cancel(Ticket ticket);
    // Keeps "not found" for the cache name instead of the answer kept there,
    // for an answer that turned out to hold nothing of use.
    void keepAsNotFound(const std::string& cacheName);
    // Drops the answer kept for the cache name (one that does not read).
    void forget(const std::string& cacheName);

    // The time wakeAt last asked for is here: sends what is due, gives up on
    // a request past its timeout, hands out answers read from the cache.
    void wake();

    // The file the cache keeps `cacheName` in.
    std::string cachePath(const std::string& cacheName) const;

private:
    struct Pending {
        Ticket ticket = 0;
        Request request;
        Done done;
        Answer answer; // in ready_: the cache's
    };

    std::optional<Answer> fromCache(const Request& request) const;
    void send();
    void answered(HttpResponse response);
    void finish(Answer answer);
    void keep(const std::string& cacheName, const std::string& body, bool found);
    std::int64_t wallNow() const;
    void schedule();

    HttpClient& client_;
    Clock& clock_;
    std::function<void(Milliseconds)> wakeAt_;
    Options options_;
    std::deque<Pending> queue_; // for the server; the head is the one under way, once sent
    std::deque<Pending> ready_; // answered from the cache, handed out at the next wake
    Ticket nextTicket_ = 1;
    std::uint64_t inFlight_ = 0; // the client's handle of the head; 0: none sent
    Milliseconds deadline_{0};   // the head's timeout
    Milliseconds nextSend_{0};   // no request goes out before
    Milliseconds backOff_{0};    // the last back-off of its own; 0: none since an answer
    std::optional<Milliseconds> wakeAsked_;
};

} // namespace spindl::titles
