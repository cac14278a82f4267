#include "support/fake_transport.h"
#include "core/async.h"

#include "core/coerce.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <QUrl>

namespace hc::test {

namespace {

QString keyOf(const QByteArray& method, const QString& path) {
    return QString::fromLatin1(method) + u' ' + path;
}

} // namespace

FakeTransport::Reply FakeTransport::json(const QJsonValue& body, int status, int delayMs) {
    Reply reply;
    reply.status = status;
    reply.body = toJsonText(body);
    reply.delayMs = delayMs;
    return reply;
}

FakeTransport::Reply FakeTransport::envelope(const QJsonValue& data, int code,
                                             const QString& message) {
    QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("data"), data}};
    if (!message.isNull())
        body.insert(QStringLiteral("message"), message);
    return json(body);
}

FakeTransport::Reply FakeTransport::timeout() {
    Reply reply;
    reply.kind = TransportOutcome::Kind::TimedOut;
    return reply;
}

FakeTransport::Reply FakeTransport::failure(const QString& why) {
    Reply reply;
    reply.kind = TransportOutcome::Kind::Failed;
    reply.failure = why;
    return reply;
}

QString FakeTransport::pathOf(const QString& url) {
    QString path = QUrl(url).path();
    if (path.startsWith(u"/api/v1"))
        path = path.mid(7);
    return path;
}

void FakeTransport::on(const QByteArray& method, const QString& path, Reply reply) {
    m_scripts[keyOf(method, path)].enqueue(std::move(reply));
}

void FakeTransport::replace(const QByteArray& method, const QString& path, Reply reply) {
    m_scripts.remove(keyOf(method, path));
    on(method, path, std::move(reply));
}

FakeTransport::Reply FakeTransport::text(const QByteArray& body, int status) {
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

void FakeTransport::onJson(const QByteArray& method, const QString& path, const QJsonValue& body,
                           int status) {
    on(method, path, json(body, status));
}

void FakeTransport::setFallback(std::function<Reply(const HttpRequest&)> fallback) {
    m_fallback = std::move(fallback);
}

int FakeTransport::count(const QByteArray& method, const QString& path) const {
    int n = 0;
    for (const HttpRequest& request : m_sent)
        n += request.method == method && pathOf(request.url) == path;
    return n;
}

const HttpRequest* FakeTransport::last(const QByteArray& method, const QString& path) const {
    for (auto it = m_sent.crbegin(); it != m_sent.crend(); ++it)
        if (it->method == method && pathOf(it->url) == path)
            return &*it;
    return nullptr;
}

QCoro::Task<TransportOutcome> FakeTransport::send(HttpRequest request) {
    m_sent.append(request);
    Reply reply;
    auto it = m_scripts.find(keyOf(request.method, pathOf(request.url)));
    if (it != m_scripts.end() && !it->isEmpty())
        reply = it->size() > 1 ? it->dequeue() : it->head();
    else if (m_fallback)
        reply = m_fallback(request);
    else
        reply = json(QJsonObject{{QStringLiteral("code"), 404},
                                 {QStringLiteral("message"), QStringLiteral("no script")}},
                     404);

    if (reply.gate)
        co_await nextEmission(reply.gate.get(), &Notifier::fired);
    if (reply.delayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(reply.delayMs));
    switch (reply.kind) {
    case TransportOutcome::Kind::TimedOut:
        co_return TransportOutcome::timedOut();
    case TransportOutcome::Kind::Failed:
        co_return TransportOutcome::failed(reply.failure);
    case TransportOutcome::Kind::Replied:
        break;
    }
    co_return TransportOutcome::replied({reply.status, reply.body, "application/json"});
}

} // namespace hc::test
