#include "workbench/assistant_chat_service.h"

#include "workbench/assistant_model.h"

namespace hc {

QCoro::Task<AssistantResponse> AiChatService::sendMessage(ChatMessage message,
                                                          QList<ChatMessage> history,
                                                          QString summary, AgentPharmacy pharmacy) {
    const QString text = message.text.trimmed();
    Result<AssistantResponse> answer = Result<AssistantResponse>::fail(QString());
    if (isPrescribingRequest(text)) {
        answer = co_await m_agent.run(text, history, summary, pharmacy);
    } else {
        QList<ModelMessage> messages{{QStringLiteral("system"), generalSystemPrompt()}};
        messages.append(contextMessages(history, summary));
        messages.append({QStringLiteral("user"), text});
        const Result<QString> reply = co_await m_model.complete(messages, 0.5, false);
        answer = reply ? Result<AssistantResponse>::ok(AssistantResponse::make(
                             AssistantResponse::Type::ChatAnswer, reply.value().trimmed()))
                       : Result<AssistantResponse>::fail(reply.error());
    }
    if (!answer)
        co_return AssistantResponse::make(AssistantResponse::Type::Error,
                                          turnErrorText(answer.error()));
    co_return answer.value();
}

} // namespace hc
