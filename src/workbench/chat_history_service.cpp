/*
 * Calls the service's /ai-chat endpoints and turns their replies into chat records. Each call
 * reads the reply's data object through dataOf and, when there is none, fails with failureText.
 * Numbers are read leniently through countOf, each with its own fallback, and the clock's current
 * time is passed to the record parsers.
 */
#include "workbench/chat_history_service.h"

#include "core/clock.h"
#include "core/coerce.h"
#include "core/service_client.h"
#include "core/url.h"

#include <QJsonArray>

namespace hc {

namespace {

// A result counts only when the service accepted it and sent an object.
std::optional<QJsonObject> dataOf(const ServiceResult& reply) {
    if (!reply.success || !reply.data.isObject())
        return std::nullopt;
    return reply.data.toObject();
}

QString failureText(const ServiceResult& reply, const QString& fallback) {
    // The service's message is used only for a rejected reply; an accepted reply without an object
    // gets the operation's own text.
    return !reply.success && !reply.message.trimmed().isEmpty() ? reply.message : fallback;
}

// Plain integers are accepted as texts too.
qint64 countOf(const QJsonValue& value, qint64 fallback) {
    // Example: "12" gives 12, while "abc" or "" gives the fallback.
    if (value.isString())
        return parseInteger(value.toString()).value_or(fallback);
    return toIntOrNull(value).value_or(fallback);
}

std::optional<qint64> positive(const QJsonValue& value) {
    // Ids of 0 or below count as absent.
    const qint64 id = countOf(value, 0);
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

QString sessionPath(qint64 id) {
    // Example: id 42 gives "/ai-chat/sessions/42".
    return QStringLiteral("/ai-chat/sessions/") + encodeSegment(QString::number(id));
}

} // namespace

QCoro::Task<Result<ChatSessionPage>> AiChatHistoryService::getSessions() {
    Query query;
    // Only the first page is fetched, at most pageSize conversations.
    query.append({QStringLiteral("page"), QStringLiteral("1")});
    query.append({QStringLiteral("page_size"), QString::number(pageSize)});
    const ServiceResult reply = co_await m_service.get(QStringLiteral("/ai-chat/sessions"), query);
    const auto data = dataOf(reply);
    if (!data)
        co_return Result<ChatSessionPage>::fail(
            failureText(reply, QStringLiteral("获取历史会话失败")));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs());
    ChatSessionPage page;
    // The list is read from "items", else from "list".
    const QJsonValue items =
        data->contains(u"items") ? data->value(u"items") : data->value(u"list");
    for (const QJsonValue& item : asList(items))
        page.items.append(ChatSession::fromJson(item, now));
    // Without a readable total, the count of items received is used: 7 items give a total of 7.
    page.total = countOf(wireMember(*data, QStringLiteral("total")), page.items.size());
    page.page = countOf(wireMember(*data, QStringLiteral("page")), 1);
    page.pageSize = countOf(wireMember(*data, QStringLiteral("page_size")), pageSize);
    page.totalPages = countOf(wireMember(*data, QStringLiteral("total_pages")), 1);
    co_return Result<ChatSessionPage>::ok(page);
}

QCoro::Task<Result<ChatSessionDetail>> AiChatHistoryService::getSessionDetail(qint64 id) {
    const ServiceResult reply =
        co_await m_service.get(sessionPath(id) + QStringLiteral("/messages"));
    const auto data = dataOf(reply);
    if (!data)
        co_return Result<ChatSessionDetail>::fail(
            failureText(reply, QStringLiteral("获取会话详情失败")));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs());
    ChatSessionDetail detail;
    detail.session = ChatSession::fromJson(data->value(u"session"), now);
    for (const QJsonValue& message : asList(data->value(u"messages")))
        detail.messages.append(ChatMessage::fromJson(message, now));
    co_return Result<ChatSessionDetail>::ok(detail);
}

QCoro::Task<Result<SavedTurn>> AiChatHistoryService::saveTurn(std::optional<qint64> sessionId,
                                                              ChatMessage user,
                                                              ChatMessage assistant) {
    // 0 asks the service to start a new conversation.
    const QJsonObject body{{QStringLiteral("session_id"), sessionId.value_or(0)},
                           {QStringLiteral("user_message"), user.toWireJson()},
                           {QStringLiteral("assistant_message"), assistant.toWireJson()}};
    const ServiceResult reply = co_await m_service.post(QStringLiteral("/ai-chat/turns"), body);
    const auto data = dataOf(reply);
    if (!data)
        co_return Result<SavedTurn>::fail(failureText(reply, QStringLiteral("保存会话失败")));
    SavedTurn turn;
    turn.session = ChatSession::fromJson(data->value(u"session"),
                                         QDateTime::fromMSecsSinceEpoch(m_clock.nowMs()));
    turn.userMessageId = positive(wireMember(*data, QStringLiteral("user_message_id")));
    turn.assistantMessageId = positive(wireMember(*data, QStringLiteral("assistant_message_id")));
    co_return Result<SavedTurn>::ok(turn);
}

QCoro::Task<Status> AiChatHistoryService::deleteSession(qint64 id) {
    const ServiceResult reply = co_await m_service.del(sessionPath(id));
    // Deleting needs only acceptance; no data object is read.
    if (!reply.success)
        co_return Status::fail(failureText(reply, QStringLiteral("删除会话失败")));
    co_return okStatus();
}

} // namespace hc
