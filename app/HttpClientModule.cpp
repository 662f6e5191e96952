/*
 * The first get() makes the one attempt to load the module; from then on requests go either to the
 * client it made or into a queue of refusals.
 */
#include "app/HttpClientModule.h"

namespace spindl::app {

std::uint64_t ModuleHttpClient::get(const std::string& url, const std::string& userAgent, Done done)
{
    if (!tried_) {
        tried_ = true;
        if (auto* newClient = loadModule(httpClientModule, error_)) {
            loaded_.reset(newClient());
            if (!loaded_) error_ = "no network: out of memory";
        }
    }
    if (loaded_) return loaded_->get(url, userAgent, std::move(done));

    const std::uint64_t request = next_++;
    refused_.insert(request);
    QMetaObject::invokeMethod(
        &context_,
        [this, request, done = std::move(done)] {
            // erase() gives 0 when abort() has already taken the number out, so an aborted
            // request's `done` is not called.
            if (refused_.erase(request) == 0 || !done) return;
            titles::HttpResponse response;
            response.error = error_;
            done(std::move(response));
        },
        Qt::QueuedConnection);
    return request;
}

void ModuleHttpClient::abort(std::uint64_t request)
{
    if (loaded_)
        loaded_->abort(request);
    else
        refused_.erase(request);
}

} // namespace spindl::app
