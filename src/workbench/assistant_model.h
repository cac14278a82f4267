#pragma once

#include "core/result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace hc {

class RequestLayer;
struct ChatMessage;

// One message of a chat-completion request.
struct ModelMessage {
    QString role; // system, user or assistant
    QString content;
};

// The assistant's road to the language model: the service's model proxy in chat-completion form.
class AssistantModel {
public:
    static constexpr int timeoutMs = 130000;
    static const QString modelName;

    explicit AssistantModel(RequestLayer& requests) : m_requests(requests) {}
    virtual ~AssistantModel() = default;

    // The trimmed answer, or why there is none: the not-configured text, "AI
    // 服务请求失败：{status}", "AI 未返回内容", "timeout" after the time limit or the transport's
    // own text.
    virtual QCoro::Task<Result<QString>> complete(QList<ModelMessage> messages, double temperature,
                                                  bool wantJson);

    static QJsonObject requestBody(const QList<ModelMessage>& messages, double temperature,
                                   bool wantJson);

private:
    RequestLayer& m_requests;
};

namespace assistantTexts {
QString notConfigured();
} // namespace assistantTexts

// The text a failed turn shows, from the failure's own text.
QString turnErrorText(const QString& failure);

// A message that asks for a formula to be prescribed goes to the prescribing agent.
bool isPrescribingRequest(const QString& text);

QString generalSystemPrompt();
QString agentSystemPrompt();

// The running summary as one system message (when not blank), then the last 12 messages with
// text, in order.
QList<ModelMessage> contextMessages(const QList<ChatMessage>& history, const QString& summary);

} // namespace hc
