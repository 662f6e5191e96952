/*
 * Runs GET requests on Qt Network and hands each answer to its callback from the event loop. get()
 * files the reply and callback in a map under a new number, and finished() or abort() takes the
 * entry out again. Whichever comes first wins, so a callback runs at most once, and not at all
 * after abort().
 */
#include "app/QtHttpClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace spindl::app {

QtHttpClient::QtHttpClient()
{
    manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QtHttpClient::~QtHttpClient()
{
    // Disconnecting first matters: QNetworkReply::abort() emits finished() at once, which would
    // erase from the map during this loop. The callbacks of these requests are not run.
    for (auto& [request, underway] : underway_) {
        underway.reply->disconnect(this);
        underway.reply->abort();
        delete underway.reply;
    }
}

std::uint64_t QtHttpClient::get(const std::string& url, const std::string& userAgent, Done done)
{
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(userAgent));
    request.setMaximumRedirectsAllowed(5);
    const std::uint64_t id = next_++;
    QNetworkReply* reply = manager_.get(request);
    underway_[id] = {reply, std::move(done)};
    connect(reply, &QNetworkReply::finished, this, [this, id] { finished(id); });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        // Exactly 16 MiB still passes. The abort leads straight into finished() with
        // OperationCanceledError.
        if (received > largestAnswer) reply->abort();
    });
    return id;
}

void QtHttpClient::abort(std::uint64_t request)
{
    const auto found = underway_.find(request);
    if (found == underway_.end()) return;
    QNetworkReply* reply = found->second.reply;
    underway_.erase(found);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void QtHttpClient::finished(std::uint64_t request)
{
    const auto found = underway_.find(request);
    if (found == underway_.end()) return;
    QNetworkReply* reply = found->second.reply;
    Done done = std::move(found->second.done);
    // The entry goes before the callback runs, so the callback may call get() or abort() itself.
    underway_.erase(found);
    reply->deleteLater();

    titles::HttpResponse response;
    // Only a long answer is cut off here; abort() leaves no reply to finish.
    const bool cutOff = reply->error() == QNetworkReply::OperationCanceledError;
    response.status = cutOff ? 0 : reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (response.status != 0) {
        response.body = reply->readAll().toStdString();
        response.retryAfter = reply->rawHeader("Retry-After").trimmed().toStdString();
    } else {
        response.error = cutOff ? "the answer is too long" : reply->errorString().toStdString();
    }
    if (done) done(std::move(response));
}

} // namespace spindl::app
