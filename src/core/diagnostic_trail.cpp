#include "core/diagnostic_trail.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>

namespace hc::trail {

namespace {

std::atomic<Sink*> installed{nullptr};

void record(Kind kind, const QString& text) {
    if (Sink* target = installed.load())
        target->write(kind, text);
}

bool isWord(const QString& segment) {
    if (segment.isEmpty())
        return false;
    for (const QChar c : segment)
        if (!((c >= u'a' && c <= u'z') || c == u'-' || c == u'_'))
            return false;
    return true;
}

bool isNumber(const QString& segment) {
    if (segment.isEmpty() || segment.size() > 10) // an id, not a phone number
        return false;
    for (const QChar c : segment)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString replyCode(const QByteArray& body) {
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    const QJsonValue code = reply.value(u"code");
    if (code.isDouble())
        return QString::number(code.toDouble(), 'g', 10);
    return code.isString() && isNumber(code.toString()) ? code.toString() : QStringLiteral("-");
}

QString outcomeText(const TransportOutcome& outcome) {
    switch (outcome.kind) {
    case TransportOutcome::Kind::Replied:
        return QString::number(outcome.reply.status) + u" code=" + replyCode(outcome.reply.body);
    case TransportOutcome::Kind::TimedOut:
        return QStringLiteral("timeout");
    case TransportOutcome::Kind::Failed:
        break;
    }
    return QStringLiteral("failed");
}

QString draftEventName(DraftEvent event) {
    switch (event) {
    case DraftEvent::Saved:
        return QStringLiteral("saved");
    case DraftEvent::NotSaved:
        return QStringLiteral("not saved");
    case DraftEvent::Offered:
        return QStringLiteral("offered");
    case DraftEvent::Restored:
        return QStringLiteral("restored");
    case DraftEvent::Refused:
        return QStringLiteral("restore refused");
    case DraftEvent::Discarded:
        return QStringLiteral("discarded");
    case DraftEvent::Unavailable:
        return QStringLiteral("saving unavailable");
    }
    return {};
}

} // namespace

QString kindName(Kind kind) {
    switch (kind) {
    case Kind::Start:
        return QStringLiteral("start");
    case Kind::AbnormalEnd:
        return QStringLiteral("abnormal-end");
    case Kind::Session:
        return QStringLiteral("session");
    case Kind::Call:
        return QStringLiteral("call");
    case Kind::Notice:
        return QStringLiteral("notice");
    case Kind::Update:
        return QStringLiteral("update");
    case Kind::Installer:
        return QStringLiteral("installer");
    case Kind::Draft:
        return QStringLiteral("draft");
    case Kind::Qt:
        return QStringLiteral("qt");
    case Kind::Crash:
        return QStringLiteral("crash");
    }
    return {};
}

void setSink(Sink* sink) {
    installed.store(sink);
}

Sink* sink() {
    return installed.load();
}

QString logFolder() {
    const Sink* target = installed.load();
    return target ? target->folder() : QString();
}

QString routeOf(const QString& path, const QString& url) {
    QStringList segments = path.split(u'/');
    for (QString& segment : segments)
        if (!segment.isEmpty() && !isWord(segment) && !isNumber(segment))
            segment = QStringLiteral("*");
    QString route = segments.join(u'/');
    QStringList names;
    for (const auto& [name, value] : QUrlQuery(QUrl(url).query()).queryItems())
        names.append(isWord(name) ? name : QStringLiteral("*"));
    if (!names.isEmpty())
        route += u'?' + names.join(u'&');
    return route;
}

QString redactedNotice(const QString& text) {
    static const QRegularExpression quoted(
        QStringLiteral("「[^」]*」|“[^”]*”|\"[^\"]*\"|‘[^’]*’|'[^']*'|《[^》]*》"));
    static const QRegularExpression digits(QStringLiteral("\\d{5,}"));
    QString shaped = text;
    shaped.replace(quoted, QStringLiteral("「…」"));
    shaped.replace(digits, QStringLiteral("…"));
    return shaped.simplified();
}

QCoro::Task<TransportOutcome> send(Transport& transport, HttpRequest request, QString path) {
    QElapsedTimer took;
    took.start();
    const QString method = QString::fromLatin1(request.method);
    const QString route = routeOf(path, request.url);
    TransportOutcome outcome = co_await transport.send(std::move(request));
    record(Kind::Call, method + u' ' + route + u' ' + outcomeText(outcome) + u' ' +
                           QString::number(took.elapsed()) + u"ms");
    co_return outcome;
}

void signedIn(qint64 doctorId) {
    record(Kind::Session, QStringLiteral("signed in, doctor %1").arg(doctorId));
}

void signedOut() {
    record(Kind::Session, QStringLiteral("signed out"));
}

void errorNotice(const QString& text) {
    record(Kind::Notice, QStringLiteral("error: ") + redactedNotice(text));
}

void updateCheck(const QString& outcome) {
    record(Kind::Update, redactedNotice(outcome));
}

Status installerChecked(Status outcome) {
    record(Kind::Installer, outcome
                                ? QStringLiteral("verified")
                                : QStringLiteral("refused: ") + redactedNotice(outcome.error()));
    return outcome;
}

void draft(DraftEvent event) {
    record(Kind::Draft, draftEventName(event));
}

} // namespace hc::trail
