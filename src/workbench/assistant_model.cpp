#include "workbench/assistant_model.h"

#include "core/coerce.h"
#include "core/request_layer.h"
#include "prescription/recognition.h"
#include "workbench/assistant_records.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hc {

namespace {

constexpr qsizetype contextWindow = 12;

// The proxy's refusal text: its message member, else the body as received.
QString refusalMessage(const RawReply& reply) {
    const QJsonObject body = reply.json ? asRecord(*reply.json) : QJsonObject();
    const QString message = toText(body.value(u"message"));
    return message.isEmpty() ? reply.text : message;
}

} // namespace

const QString AssistantModel::modelName = QStringLiteral("qwen3.8-omni-flash");

namespace assistantTexts {
QString notConfigured() {
    return QStringLiteral("AI 服务尚未配置，请联系管理员配置后再试。");
}
} // namespace assistantTexts

QJsonObject AssistantModel::requestBody(const QList<ModelMessage>& messages, double temperature,
                                        bool wantJson) {
    QJsonArray list;
    for (const ModelMessage& message : messages)
        list.append(QJsonObject{{QStringLiteral("role"), message.role},
                                {QStringLiteral("content"), message.content}});
    QJsonObject body{{QStringLiteral("model"), modelName},
                     {QStringLiteral("messages"), list},
                     {QStringLiteral("temperature"), temperature}};
    if (wantJson)
        body.insert(QStringLiteral("response_format"),
                    QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}});
    return body;
}

QCoro::Task<Result<QString>> AssistantModel::complete(QList<ModelMessage> messages,
                                                      double temperature, bool wantJson) {
    RequestOptions options;
    options.data = requestBody(messages, temperature, wantJson);
    options.authenticated = true;
    options.timeoutMs = timeoutMs;
    const RawOutcome outcome =
        co_await m_requests.requestRaw("POST", QStringLiteral("/ocr-proxy/chat"), options);
    if (outcome.isTimeout())
        co_return Result<QString>::fail(QStringLiteral("timeout"));
    if (!outcome.isReply())
        co_return Result<QString>::fail(outcome.failure);
    const RawReply& reply = outcome.reply;
    if (reply.status == 503 && refusalMessage(reply).contains(QStringLiteral("尚未配置")))
        co_return Result<QString>::fail(assistantTexts::notConfigured());
    if (reply.status != 200)
        co_return Result<QString>::fail(QStringLiteral("AI 服务请求失败：%1").arg(reply.status));
    const std::optional<QString> content =
        reply.json ? chatReplyContent(*reply.json) : std::nullopt;
    if (!content)
        co_return Result<QString>::fail(QStringLiteral("AI 未返回内容"));
    co_return Result<QString>::ok(content->trimmed());
}

QString turnErrorText(const QString& failure) {
    if (failure == assistantTexts::notConfigured())
        return failure;
    if (failure.contains(QStringLiteral("timeout"), Qt::CaseInsensitive) ||
        failure.contains(QStringLiteral("超时")))
        return QStringLiteral("抱歉，AI 响应超时，请稍后重试。");
    for (const char* word : {"network", "connection", "socket", "fetch"})
        if (failure.contains(QLatin1String(word), Qt::CaseInsensitive))
            return QStringLiteral("抱歉，AI 服务连接不稳定，请稍后重试。");
    return QStringLiteral("抱歉，AI 对话暂时不可用，请稍后重试。");
}

bool isPrescribingRequest(const QString& text) {
    static const QStringList triggers{
        QStringLiteral("帮我开"), QStringLiteral("帮患者开"), QStringLiteral("给我开"),
        QStringLiteral("帮开"),   QStringLiteral("开一个"),   QStringLiteral("开个"),
        QStringLiteral("开方"),   QStringLiteral("开一张"),   QStringLiteral("开一副"),
        QStringLiteral("开一付"), QStringLiteral("开一帖")};
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const QString& trigger : triggers)
        if (trimmed.contains(trigger))
            return true;
    return false;
}

QString generalSystemPrompt() {
    return QStringLiteral("你是一名面向医生使用的中医 AI 助手。\n"
                          "\n"
                          "回答要求：\n"
                          "1. 默认使用中文回答。\n"
                          "2. 语气专业、简洁、实用，避免空泛。\n"
                          "3. 回答中医问题时，尽量围绕辨证、治法、方药思路展开。\n"
                          "4. 你是辅助工具，不替代医生最终诊断和处方决策。\n"
                          "5. 如果信息不足，可以先提示需要补充哪些关键信息。\n");
}

QString agentSystemPrompt() {
    return QStringLiteral(
        "你是一名中医开方辅助智能体。\n"
        "\n"
        "你的任务是识别用户是否在请求“帮他开某个方子”，并在识别到方名后输出结构化结果。\n"
        "\n"
        "请严格只输出 JSON，格式如下：\n"
        "{\n"
        "  \"intent\": \"prescription_agent\" | \"need_clarification\",\n"
        "  \"formula_name\": \"标准方名\",\n"
        "  \"formula_aliases\": [\"可能别名1\", \"可能别名2\"],\n"
        "  \"clarification_question\": \"如果方名不明确时，需要追问的话术，否则为空字符串\",\n"
        "  \"doses\": 1,\n"
        "  \"medical_advice\": \"默认医嘱，可为空字符串\",\n"
        "  \"herbs\": [\n"
        "    {\n"
        "      \"name\": \"药材名称\",\n"
        "      \"dosage\": 10,\n"
        "      \"unit\": \"g\",\n"
        "      \"note\": \"先煎/后下/烊化等备注，没有则为空字符串\"\n"
        "    }\n"
        "  ]\n"
        "}\n"
        "\n"
        "规则要求：\n"
        "1. 如果用户表达的是“帮我开一个某某方子、开个某某、给我开某某方”这类开方请求，intent "
        "必须返回 prescription_agent。\n"
        "2. 如果方名不清楚、存在明显歧义，intent 返回 need_clarification。\n"
        "3. herbs 必须列出方剂的标准组成药材；如果无法可靠确认，不要编造，返回 "
        "need_clarification。\n"
        "4. dosage 尽量给出常见参考剂量；如果无法可靠确认，填 0。\n"
        "5. 只输出 JSON，不要输出额外解释。\n");
}

QList<ModelMessage> contextMessages(const QList<ChatMessage>& history, const QString& summary) {
    QList<ModelMessage> messages;
    if (!summary.trimmed().isEmpty())
        messages.append({QStringLiteral("system"),
                         QStringLiteral("以下是当前会话的重要历史摘要，请在回答时延续这些上下文；"
                                        "如果最新消息与摘要冲突，以最新消息为准：\n") +
                             summary});
    QList<ModelMessage> recent;
    for (auto it = history.crbegin(); it != history.crend() && recent.size() < contextWindow;
         ++it) {
        const QString text = it->text.trimmed();
        if (!text.isEmpty())
            recent.prepend(
                {it->isAssistant() ? QStringLiteral("assistant") : QStringLiteral("user"), text});
    }
    messages.append(recent);
    return messages;
}

} // namespace hc
