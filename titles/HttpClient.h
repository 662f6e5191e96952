#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace spindl::titles {

// One HTTP GET as the network answered it.
struct HttpResponse {
    int status = 0;         // the HTTP status; 0: no answer (refused, unreachable, cut off)
    std::string body;       // after any redirects
    std::string retryAfter; // the Retry-After header, as sent
    std::string error;      // with status 0: why, in a few words
};

// The network as the lookups see it: GETs answered later.
//
// Contract: called on one thread only, which runs an event loop; a request's
// `done` runs on that thread from its event loop, never inside get(), at
// most once, and never after abort() of that request or the client's end.
// Nothing here waits: a server that never answers costs its socket alone.
class HttpClient {
public:
    using Done = std::function<void(HttpResponse)>;

    virtual ~HttpClient() = default;

    // Starts a GET of `url` (http or https) sent with `userAgent`, following
    // redirects. Returns the request's handle, never 0.
    virtual std::uint64_t get(const std::string& url, const std::string& userAgent, Done done) = 0;

    // Ends a request under way; its `done` is not called. An unknown or
    // finished handle is ignored.
    virtual void abort(std::uint64_t request) = 0;
};

} // namespace spindl::titles
