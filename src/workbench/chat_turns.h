#pragma once

#include "core/async.h"
#include "core/result.h"
#include "workbench/assistant_agent.h"
#include "workbench/assistant_records.h"
#include "workbench/chat_history_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

namespace hc {

class AiChatService;
class Clock;
class Feedback;
class RequestLayer;

// "local-{role}-{milliseconds}-{counter}": the id of a message made on this client.
QString localMessageId(const QString& role, qint64 nowMs, quint64 counter);

// What a page asks for one turn of the chat.
struct ChatTurnRequest {
    ChatMessage user;
    QList<ChatMessage> history; // the messages before it
    QString summary;
    AgentPharmacy pharmacy;
    quint64 answerCounter = 0; // the page's counter for the answer's local id
};

// One turn as it runs: the answer once the model gave it, then the outcome of saving both
// messages. `progressed` fires after each of the two.
struct ChatTurn {
    std::optional<ChatMessage> answer;
    std::optional<Result<SavedTurn>> saved;
    Notifier progressed;
};

// Runs chat turns to their end. A turn belongs to the doctor's saved conversations, not to the
// page that asked it: it is answered and saved to the conversation in which it was asked even
// when that page has closed meanwhile. A turn whose sign-in ended before its answer is not saved
// (the conversation is no longer this session's to write).
class ChatTurns : public QObject {
    Q_OBJECT
public:
    ChatTurns(AiChatService& chat, AiChatHistoryService& history, RequestLayer& requests,
              const Clock& clock, QObject* parent = nullptr);

    // Starts the turn; it runs on by itself. A failed save is reported through `feedback`.
    std::shared_ptr<ChatTurn> start(ChatTurnRequest request, Feedback& feedback);
    int running() const { return m_running; }

Q_SIGNALS:
    // A turn was saved: its conversation as the service now has it.
    void turnSaved(const hc::ChatSession& session);

private:
    QCoro::Task<> run(ChatTurnRequest request, std::shared_ptr<ChatTurn> turn,
                      QPointer<Feedback> feedback);

    AiChatService& m_chat;
    AiChatHistoryService& m_history;
    RequestLayer& m_requests;
    const Clock& m_clock;
    int m_running = 0;
};

} // namespace hc
