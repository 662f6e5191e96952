#pragma once

#include "titles/HttpClient.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <cstdint>
#include <map>
#include <string>

class QNetworkReply;

namespace spindl::app {

// The lookups' HTTP client, over Qt Network, as titles::HttpClient says;
// the player loads it from the network module (app/HttpClientModule.h).
// Redirects are followed (at most 5, never from https to http); an answer
// longer than `largestAnswer` bytes is cut off and counts as no answer.
class QtHttpClient final : public QObject, public titles::HttpClient {
public:
    static constexpr qint64 largestAnswer = 16 * 1024 * 1024;

    QtHttpClient();
    ~QtHttpClient() override;

    std::uint64_t get(const std::string& url, const std::string& userAgent, Done done) override;
    void abort(std::uint64_t request) override;

private:
    struct Underway {
        QNetworkReply* reply = nullptr;
        Done done;
    };
    void finished(std::uint64_t request);

    QNetworkAccessManager manager_;
    std::map<std::uint64_t, Underway> underway_;
    std::uint64_t next_ = 1;
};

} // namespace spindl::app
