#pragma once

#include "platform/Module.h"
#include "titles/HttpClient.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

// The network module's one entry point: a new HTTP client over Qt Network,
// or null when out of memory.
extern "C" spindl::titles::HttpClient* spindl_new_http_client() noexcept;

namespace spindl::app {

// The lookups' HTTP client is a module of its own (libspindl-network.so), so
// that a run that looks nothing up (lookups off, the built-in discs, a disc
// whose titles and cover are known) loads neither Qt Network nor the
// Kerberos and proxy libraries it brings.
inline constexpr Module<decltype(spindl_new_http_client)> httpClientModule{"libspindl-network.so",
                                                                           "spindl_new_http_client", "network"};

// An HTTP client that loads the network module at its first request and
// passes every request on to the client the module makes. When the module
// cannot be loaded, every request is answered as no answer (status 0), its
// error "no network module (WHY)", from the event loop as the contract says.
class ModuleHttpClient final : public titles::HttpClient {
public:
    std::uint64_t get(const std::string& url, const std::string& userAgent, Done done) override;
    void abort(std::uint64_t request) override;

private:
    bool tried_ = false;
    std::unique_ptr<titles::HttpClient> loaded_;
    std::string error_;
    // The refusals queued and not yet answered, while the module is missing;
    // they die with `context_`.
    QObject context_;
    std::set<std::uint64_t> refused_;
    std::uint64_t next_ = 1;
};

} // namespace spindl::app
