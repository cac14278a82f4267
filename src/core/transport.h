#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace hc {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method; // GET, POST, PUT, DELETE
    QString url;
    HeaderList headers;
    std::optional<QByteArray> body;
    int timeoutMs = 30000; // 0: no limit
    // The longest body taken from the reply; a longer one fails the exchange while it arrives.
    qint64 maxBodyBytes = 32 * 1024 * 1024;
};

struct HttpReply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// What came back from one exchange: a reply, or why there is none.
struct TransportOutcome {
    enum class Kind { Replied, TimedOut, Failed };
    Kind kind = Kind::Failed;
    HttpReply reply;
    QString failure; // for Failed: the transport's own text

    static TransportOutcome replied(HttpReply reply) {
        return {Kind::Replied, std::move(reply), {}};
    }
    static TransportOutcome timedOut() { return {Kind::TimedOut, {}, QStringLiteral("timeout")}; }
    static TransportOutcome failed(QString why) { return {Kind::Failed, {}, std::move(why)}; }
    bool isReply() const { return kind == Kind::Replied; }
};

// Carries one HTTP exchange: the network in the product, the demo backend in demo builds,
// scripted replies in tests.
class Transport {
public:
    virtual ~Transport() = default;
    virtual QCoro::Task<TransportOutcome> send(HttpRequest request) = 0;
};

} // namespace hc
