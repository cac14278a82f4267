/*
 * Holds the shapes that AiChatHistoryService returns: a page of saved conversations, one
 * conversation with its messages, and the outcome of saving a turn.
 */
#pragma once

#include "core/result.h"
#include "workbench/assistant_records.h"

#include <QCoroTask>

#include <optional>

namespace hc {

class Clock;
class ServiceClient;

struct ChatSessionPage {
    QList<ChatSession> items;
    qint64 total = 0;
    qint64 page = 1;
    // Same default as AiChatHistoryService::pageSize.
    qint64 pageSize = 30;
    qint64 totalPages = 1;
};

struct ChatSessionDetail {
    ChatSession session;
    QList<ChatMessage> messages;
};

// The message ids are empty when the service sent no positive id.
struct SavedTurn {
    ChatSession session;
    std::optional<qint64> userMessageId;
    std::optional<qint64> assistantMessageId;
};

// The saved conversations at the service. Every failure carries the service's message or the
// operation's own text.
class AiChatHistoryService {
public:
    static constexpr int pageSize = 30;

    AiChatHistoryService(ServiceClient& service, const Clock& clock)
        : m_service(service), m_clock(clock) {}

    QCoro::Task<Result<ChatSessionPage>> getSessions();
    QCoro::Task<Result<ChatSessionDetail>> getSessionDetail(qint64 id);
    QCoro::Task<Result<SavedTurn>> saveTurn(std::optional<qint64> sessionId, ChatMessage user,
                                            ChatMessage assistant);
    QCoro::Task<Status> deleteSession(qint64 id);

private:
    ServiceClient& m_service;
    const Clock& m_clock;
};

} // namespace hc
