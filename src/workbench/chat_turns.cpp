/*
 * Runs one turn per start call: asks the model, builds the answer message, then saves both
 * messages to the history, firing the turn's notifier after each step.
 */
#include "workbench/chat_turns.h"

#include "core/clock.h"
#include "core/feedback.h"
#include "core/request_layer.h"
#include "workbench/assistant_chat_service.h"

namespace hc {

// Example: ("assistant", 5000, 7) gives "local-assistant-5000-7".
QString localMessageId(const QString& role, qint64 nowMs, quint64 counter) {
    return QStringLiteral("local-%1-%2-%3").arg(role).arg(nowMs).arg(counter);
}

ChatTurns::ChatTurns(AiChatService& chat, AiChatHistoryService& history, RequestLayer& requests,
                     const Clock& clock, QObject* parent)
    : QObject(parent), m_chat(chat), m_history(history), m_requests(requests), m_clock(clock) {}

std::shared_ptr<ChatTurn> ChatTurns::start(ChatTurnRequest request, Feedback& feedback) {
    auto turn = std::make_shared<ChatTurn>();
    // Counted until the save step has ended, whatever its outcome.
    ++m_running;
    // The returned shared turn is the caller's only view of progress.
    run(std::move(request), turn, QPointer<Feedback>(&feedback)); // runs on by itself
    return turn;
}

QCoro::Task<> ChatTurns::run(ChatTurnRequest request, std::shared_ptr<ChatTurn> turn,
                             QPointer<Feedback> feedback) {
    // Captured before the model call; a change by the time of saving means the sign-in ended
    // meanwhile.
    const int login = m_requests.loginGeneration();
    const AssistantResponse response = co_await m_chat.sendMessage(
        request.user, request.history, request.summary, request.pharmacy);

    ChatMessage answer;
    answer.id = localMessageId(QStringLiteral("assistant"), m_clock.nowMs(), request.answerCounter);
    answer.sessionId = request.user.sessionId;
    answer.role = ChatMessage::Role::Assistant;
    answer.text = response.replyText;
    answer.createdAt = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs());
    answer.response = response;
    // Set and announced before saving, so the page shows the answer without waiting for the save.
    turn->answer = answer;
    Q_EMIT turn->progressed.fired();

    if (m_requests.loginGeneration() != login) {
        turn->saved = Result<SavedTurn>::fail(QStringLiteral("登录状态已变更"));
    } else {
        const Result<SavedTurn> saved =
            co_await m_history.saveTurn(request.user.sessionId, request.user, answer);
        if (saved)
            Q_EMIT turnSaved(saved.value().session);
        else if (feedback && m_requests.loginGeneration() == login)
            feedback->error(QStringLiteral("对话已完成，但历史保存失败：%1").arg(saved.error()));
        turn->saved = saved;
    }
    // Decremented before the last fire, so running() is already lower when listeners wake.
    --m_running;
    Q_EMIT turn->progressed.fired();
}

} // namespace hc
