#pragma once

// An HTTP server of the test's own on 127.0.0.1, on a port the system
// picks, answering each request by a rule of the test. It runs on the
// test's thread, from the Qt event loop.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace spindl::test {

class LocalServer {
public:
    struct Reply {
        Reply(int status = 200, std::string body = {}, std::vector<std::string> headers = {}, bool hang = false)
            : status(status),
              body(std::move(body)),
              headers(std::move(headers)),
              hang(hang)
        {
        }
        int status;
        std::string body;
        std::vector<std::string> headers; // "Name: value"
        bool hang;                        // accept, read the request, never answer
    };
    struct Seen {
        std::string target; // path and query
        std::string userAgent;
    };
    using Rule = std::function<Reply(const std::string& target)>;

    explicit LocalServer(Rule rule) : rule_(std::move(rule))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
    const std::vector<Seen>& seen() const { return seen_; }
    // Called with each request as it comes (to note the simulated time).
    std::function<void(const Seen&)> onRequest;
    void close() { server_.close(); }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.clear();
        Seen request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.target = first.value(1).toStdString();
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("user-agent:")) request.userAgent = line.mid(11).trimmed().toStdString();
        }
        seen_.push_back(request);
        if (onRequest) onRequest(request);
        const Reply reply = rule_(request.target);
        if (reply.hang) return;
        std::string answer = "HTTP/1.1 " + std::to_string(reply.status) +
                             " Status\r\nContent-Length: " + std::to_string(reply.body.size()) +
                             "\r\nConnection: close\r\n";
        for (const std::string& header : reply.headers) answer += header + "\r\n";
        answer += "\r\n" + reply.body;
        socket->write(answer.data(), static_cast<qint64>(answer.size()));
        socket->disconnectFromHost();
    }

    Rule rule_;
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::vector<Seen> seen_;
};

} // namespace spindl::test
