/*
 * Serves the demo's saved assistant conversations from memory: listing sessions page by page,
 * reading one session's messages, saving a question-and-answer turn and deleting a session.
 * DemoAssistantData holds two maps keyed by session id, one for session records and one for
 * message arrays, plus two counters that only grow, so ids are never reused after a delete. Every
 * write goes through appendTurn, which stores both messages and then refreshes the session's
 * summary, count and timestamps. Its constructor seeds two older sessions, which take ids 1 and 2.
 */
#include "core/clock.h"
#include "core/coerce.h"
#include "demo/demo_backend.h"
#include "demo/demo_routes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include <algorithm>

namespace hc::demo {

namespace {

// ISO text in UTC has one fixed format, so comparing two of these strings orders them by time;
// sessionList depends on this.
QString isoTime(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODate);
}

// The saved conversations of the run, with two from earlier days.
struct DemoAssistantData {
    // Session records keyed by id; each one must exist before appendTurn runs for that id.
    QMap<qint64, QJsonObject> sessions;
    // Message arrays keyed by the same session id, kept in the order they were stored.
    QMap<qint64, QJsonArray> messages;
    qint64 nextSessionId = 1;
    qint64 nextMessageId = 1;

    explicit DemoAssistantData(const Clock& clock) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
        addSample(now.addDays(-1), QStringLiteral("脾胃虚弱、纳差腹胀该怎么调理"),
                  QStringLiteral("脾气虚为主者可选四君子汤、参苓白术散；兼气滞加木香、砂仁。"));
        addSample(now.addDays(-3), QStringLiteral("咳嗽痰多、胸闷气短如何辨证"),
                  QStringLiteral("多属痰湿蕴肺或痰热壅肺，需结合痰色与舌脉区分。"));
    }

    // The session starts with message_count 0, and appendTurn then sets the count and summary
    // exactly as a live turn would.
    void addSample(const QDateTime& at, const QString& question, const QString& answer) {
        const qint64 id = nextSessionId++;
        sessions.insert(id, session(id, question, at));
        appendTurn(id, QJsonObject{{QStringLiteral("text"), question}},
                   QJsonObject{{QStringLiteral("text"), answer},
                               {QStringLiteral("response_type"), QStringLiteral("chatAnswer")}},
                   at);
    }

    // The title is the first 20 characters of the opening question; the summary stays empty until
    // the first turn is stored.
    static QJsonObject session(qint64 id, const QString& firstQuestion, const QDateTime& at) {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("title"), firstQuestion.left(20)},
                {QStringLiteral("summary"), QString()},
                {QStringLiteral("message_count"), 0},
                {QStringLiteral("last_message_at"), isoTime(at)},
                {QStringLiteral("created_at"), isoTime(at)},
                {QStringLiteral("updated_at"), isoTime(at)}};
    }

    // Stores both messages and keeps the running summary: the doctor's recent questions.
    std::pair<qint64, qint64> appendTurn(qint64 sessionId, const QJsonObject& user,
                                         const QJsonObject& assistant, const QDateTime& at) {
        // operator[] creates an empty array the first time a session gets messages.
        QJsonArray& list = messages[sessionId];
        // Fields the caller sent under id, session_id, role or created_at are overwritten, so the
        // server's values always win.
        const auto store = [&](const QJsonObject& written, const char* role) {
            QJsonObject message = written;
            const qint64 id = nextMessageId++;
            message.insert(QStringLiteral("id"), id);
            message.insert(QStringLiteral("session_id"), sessionId);
            message.insert(QStringLiteral("role"), QLatin1String(role));
            message.insert(QStringLiteral("created_at"), isoTime(at));
            list.append(message);
            return id;
        };
        // The user message is stored first and gets the lower id, for example 5 for the user and 6
        // for the reply.
        const qint64 userId = store(user, "user");
        const qint64 assistantId = store(assistant, "assistant");
        // The summary keeps the last three user questions, each cut to 30 characters. With five
        // questions, mid(2) keeps the third to fifth.
        QStringList questions;
        for (const QJsonValue& message : list)
            if (toText(message[QStringLiteral("role")]) == u"user")
                questions.append(toText(message[QStringLiteral("text")]).left(30));
        QJsonObject& record = sessions[sessionId];
        record.insert(
            QStringLiteral("summary"),
            QString(QStringLiteral("医生先后咨询：") +
                    questions.mid(std::max<qsizetype>(0, questions.size() - 3)).join(u'；')));
        // The count covers both roles, so it is 2 after one turn.
        record.insert(QStringLiteral("message_count"), list.size());
        record.insert(QStringLiteral("last_message_at"), isoTime(at));
        record.insert(QStringLiteral("updated_at"), isoTime(at));
        return {userId, assistantId};
    }
};

// A missing or unparsable id becomes 0, which no session has because ids start at 1, so the caller
// answers 404.
qint64 idParam(const DemoCall& call) {
    return parseInteger(call.param(QStringLiteral("id"))).value_or(0);
}

DemoReply sessionList(DemoCall& call) {
    auto& data = call.state.area<DemoAssistantData>();
    QList<QJsonObject> sorted = data.sessions.values();
    // Newest activity comes first. The stable sort keeps map order, which is ascending id, among
    // equal timestamps.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return toText(a.value(u"last_message_at")) > toText(b.value(u"last_message_at"));
    });
    // Page defaults to 1 and is raised to at least 1. Page size defaults to 30 and is clamped to
    // 1..100.
    const qint64 page = std::max<qint64>(
        1, parseInteger(call.queryValue(QStringLiteral("page")).value_or(QString())).value_or(1));
    const qint64 size = std::clamp<qint64>(
        parseInteger(call.queryValue(QStringLiteral("page_size")).value_or(QString())).value_or(30),
        1, 100);
    const qint64 total = sorted.size();
    // A page past the end, however far, finds nothing (and its number is never multiplied).
    const qint64 first = page - 1 > total / size ? total : (page - 1) * size;
    QJsonArray items;
    for (qint64 i = first; i < std::min(total, first + size); ++i)
        items.append(sorted[i]);
    return DemoReply::ok(QJsonObject{
        {QStringLiteral("items"), items},
        {QStringLiteral("total"), total},
        {QStringLiteral("page"), page},
        {QStringLiteral("page_size"), size},
        {QStringLiteral("total_pages"), std::max<qint64>(1, (total + size - 1) / size)}});
}

DemoReply sessionMessages(DemoCall& call) {
    auto& data = call.state.area<DemoAssistantData>();
    const qint64 id = idParam(call);
    if (!data.sessions.contains(id))
        return DemoReply::error(404, QStringLiteral("会话不存在"));
    // A session with no stored messages yields an empty array from value().
    return DemoReply::ok(QJsonObject{{QStringLiteral("session"), data.sessions.value(id)},
                                     {QStringLiteral("messages"), data.messages.value(id)}});
}

// Only the user message text is required; the assistant message may be empty and is stored as
// given.
DemoReply saveTurn(DemoCall& call) {
    auto& data = call.state.area<DemoAssistantData>();
    const QJsonObject body = asRecord(call.body);
    const QJsonObject user = asRecord(body.value(u"user_message"));
    const QJsonObject assistant = asRecord(body.value(u"assistant_message"));
    if (toText(user.value(u"text")).trimmed().isEmpty())
        return DemoReply::error(400, QStringLiteral("消息内容不能为空"));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(call.clock.nowMs());
    // A missing, zero or negative session_id opens a new session titled from the trimmed user
    // text. A positive id must already exist, and no session is created for an unknown one.
    qint64 id = toInt(body.value(u"session_id"), 0);
    if (id <= 0) {
        id = data.nextSessionId++;
        data.sessions.insert(
            id, DemoAssistantData::session(id, toText(user.value(u"text")).trimmed(), now));
    } else if (!data.sessions.contains(id)) {
        return DemoReply::error(404, QStringLiteral("会话不存在"));
    }
    const auto [userId, assistantId] = data.appendTurn(id, user, assistant, now);
    return DemoReply::ok(QJsonObject{{QStringLiteral("session"), data.sessions.value(id)},
                                     {QStringLiteral("user_message_id"), userId},
                                     {QStringLiteral("assistant_message_id"), assistantId}});
}

DemoReply deleteSession(DemoCall& call) {
    auto& data = call.state.area<DemoAssistantData>();
    const qint64 id = idParam(call);
    // remove() returns the number removed, so 0 means the id was unknown; the session's messages
    // go with it.
    if (!data.sessions.remove(id))
        return DemoReply::error(404, QStringLiteral("会话不存在"));
    data.messages.remove(id);
    return DemoReply::ok(QJsonValue::Null);
}

} // namespace

// The four routes share the DemoAssistantData area. The empty answer has the same shape
// sessionList returns, with default page values.
void registerAssistantRoutes(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/ai-chat/sessions"), sessionList);
    routes.add("GET", QStringLiteral("/ai-chat/sessions/:id/messages"), sessionMessages);
    routes.add("POST", QStringLiteral("/ai-chat/turns"), saveTurn);
    routes.add("DELETE", QStringLiteral("/ai-chat/sessions/:id"), deleteSession);
    routes.addEmptyAnswer(QStringLiteral("/ai-chat/sessions"),
                          QJsonObject{{QStringLiteral("items"), QJsonArray()},
                                      {QStringLiteral("total"), 0},
                                      {QStringLiteral("page"), 1},
                                      {QStringLiteral("page_size"), 30},
                                      {QStringLiteral("total_pages"), 1}});
}

} // namespace hc::demo
