#include "demo/demo_backend.h"

#include "core/coerce.h"
#include "core/request_layer.h"
#include "demo/demo_routes.h"

#include <QJsonObject>
#include <QUrl>

namespace hc::demo {

namespace {

const QString kApiPrefix = QStringLiteral("/api/v1");

QStringList segmentsOf(const QString& path) {
    return path.split(u'/');
}

} // namespace

std::optional<QString> DemoCall::queryValue(const QString& name) const {
    if (!query.hasQueryItem(name))
        return std::nullopt;
    QString raw = query.queryItemValue(name, QUrl::FullyEncoded);
    raw.replace(u'+', QStringLiteral("%20"));
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

DemoReply DemoReply::ok(QJsonValue data, QString message) {
    return {200, 200, std::move(message), std::move(data), std::nullopt};
}

DemoReply DemoReply::withStatus(int status, QJsonValue data) {
    return {status, 200, QStringLiteral("success"), std::move(data), std::nullopt};
}

DemoReply DemoReply::error(int status, QString message) {
    return {status, status, std::move(message), QJsonValue::Null, std::nullopt};
}

DemoReply DemoReply::rawBody(QJsonObject body) {
    DemoReply reply = ok(QJsonValue());
    reply.raw = std::move(body);
    return reply;
}

QByteArray DemoReply::envelopeText() const {
    if (raw)
        return toJsonText(*raw);
    const QJsonObject envelope{{QStringLiteral("code"), code},
                               {QStringLiteral("message"), message},
                               {QStringLiteral("data"), data.isUndefined() ? QJsonValue() : data}};
    return toJsonText(envelope);
}

DemoReply acceptedWrite(DemoCall&) {
    return DemoReply::ok(QJsonObject());
}

void DemoRoutes::add(const QByteArray& method, const QString& pattern, DemoHandler handler) {
    m_routes.append({method, segmentsOf(pattern), std::move(handler)});
}

void DemoRoutes::addEmptyAnswer(const QString& path, QJsonValue data) {
    m_emptyAnswers.insert(path, std::move(data));
}

std::optional<DemoRoutes::Match> DemoRoutes::match(const QByteArray& method,
                                                   const QString& path) const {
    const QStringList segments = segmentsOf(path);
    for (const Route& route : m_routes) {
        if (route.method != method || route.segments.size() != segments.size())
            continue;
        Match found{&route.handler, {}};
        bool matches = true;
        for (qsizetype i = 0; i < segments.size() && matches; ++i) {
            const QString& expected = route.segments.at(i);
            const QString decoded = QUrl::fromPercentEncoding(segments.at(i).toUtf8());
            if (expected.startsWith(u':'))
                found.params.insert(expected.mid(1), decoded);
            else
                matches = expected == decoded;
        }
        if (matches)
            return found;
    }
    return std::nullopt;
}

std::optional<QJsonValue> DemoRoutes::emptyAnswer(const QString& path) const {
    const auto it = m_emptyAnswers.constFind(path);
    if (it == m_emptyAnswers.constEnd())
        return std::nullopt;
    return *it;
}

QString demoPathOf(const QString& url) {
    const QUrl parsed(url);
    QString path = parsed.path(QUrl::FullyEncoded);
    if (path.startsWith(kApiPrefix))
        path = path.mid(kApiPrefix.size());
    return path;
}

DemoBackend::DemoBackend(const Clock& clock) : m_clock(clock), m_state(clock) {
    registerDemoRoutes(m_routes);
}

DemoBackend::Answer DemoBackend::handle(const QByteArray& method, const QString& url,
                                        const std::optional<QByteArray>& body,
                                        const DemoSwitches& switches) {
    const auto answer = [](const DemoReply& reply) {
        return Answer{reply.status, reply.envelopeText()};
    };
    const QString path = demoPathOf(url);
    if (DemoSwitches::anyIn(switches.failFragments, path))
        return answer(DemoReply::error(500, QStringLiteral("Mock 模拟服务异常")));
    if (DemoSwitches::anyIn(switches.unauthorizedFragments, path))
        return answer(DemoReply::error(401, QStringLiteral("Token已过期，请重新登录")));
    if (switches.emptyLists && method == "GET") {
        if (const auto empty = m_routes.emptyAnswer(path))
            return answer(DemoReply::ok(*empty));
    }

    auto match = m_routes.match(method, path);
    if (!match) {
        return answer(DemoReply::error(
            404, QStringLiteral("Mock 未实现: %1 %2").arg(QString::fromLatin1(method), path)));
    }
    const QString bodyText = body ? QString::fromUtf8(*body) : QString();
    DemoCall call{method,
                  path,
                  std::move(match->params),
                  QUrlQuery(QUrl(url).query(QUrl::FullyEncoded)),
                  bodyText.trimmed().isEmpty() ? QJsonValue()
                                               : parseJsonOrNull(bodyText).value_or(QJsonValue()),
                  switches,
                  m_clock,
                  m_state};
    const DemoReply reply = (*match->handler)(call);
    if (DemoSwitches::anyIn(switches.lostFragments, path))
        return answer(DemoReply::error(500, QStringLiteral("Mock 模拟服务异常")));
    return answer(reply);
}

} // namespace hc::demo
