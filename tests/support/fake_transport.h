#pragma once

#include "core/async.h"
#include "core/transport.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QQueue>

#include <functional>
#include <memory>

namespace hc::test {

// Scripted replies by method and path. Each script is a queue; its last reply repeats.
// Paths are matched without the "/api/v1" base and without the query.
class FakeTransport final : public Transport {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        TransportOutcome::Kind kind = TransportOutcome::Kind::Replied;
        QString failure;
        std::shared_ptr<Notifier> gate; // when set, the reply waits until the gate fires
    };

    static Reply json(const QJsonValue& body, int status = 200, int delayMs = 0);
    static Reply envelope(const QJsonValue& data, int code = 200, const QString& message = {});
    static Reply timeout();
    static Reply failure(const QString& why = QStringLiteral("connection refused"));

    void on(const QByteArray& method, const QString& path, Reply reply);
    // Drops what is scripted for the method and path, then scripts `reply`.
    void replace(const QByteArray& method, const QString& path, Reply reply);
    // A reply of exactly this text (member order as written).
    static Reply text(const QByteArray& body, int status = 200);
    void onJson(const QByteArray& method, const QString& path, const QJsonValue& body,
                int status = 200);
    // Called for requests that no script matches; the default answers 404.
    void setFallback(std::function<Reply(const HttpRequest&)> fallback);

    QCoro::Task<TransportOutcome> send(HttpRequest request) override;

    const QList<HttpRequest>& sent() const { return m_sent; }
    int count(const QByteArray& method, const QString& path) const;
    const HttpRequest* last(const QByteArray& method, const QString& path) const;
    static QString pathOf(const QString& url);

private:
    QHash<QString, QQueue<Reply>> m_scripts;
    std::function<Reply(const HttpRequest&)> m_fallback;
    QList<HttpRequest> m_sent;
};

} // namespace hc::test
