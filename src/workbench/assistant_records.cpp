#include "workbench/assistant_records.h"

#include "core/coerce.h"
#include "core/formats.h"

#include <QJsonArray>

#include <cmath>

namespace hc {

namespace {

QString camelCase(const QString& serviceName) {
    QString result;
    bool upper = false;
    for (const QChar c : serviceName) {
        if (c == u'_') {
            upper = true;
            continue;
        }
        result.append(upper ? c.toUpper() : c);
        upper = false;
    }
    return result;
}

QString trimmedText(const QJsonValue& value) {
    return toText(value).trimmed();
}

std::optional<QString> optionalText(const QJsonValue& value) {
    const QString text = trimmedText(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

bool readFlag(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        return text == u"true" || text == u"1";
    }
    return toNumber(value, 0) != 0;
}

std::optional<qint64> positiveId(const QJsonValue& value) {
    const qint64 id = toInt(value, 0);
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

QDateTime dateOr(const QJsonValue& value, const QDateTime& now) {
    return parseDateTime(value).value_or(now);
}

QList<AssistantHerb> readHerbs(const QJsonValue& list) {
    QList<AssistantHerb> herbs;
    for (const QJsonValue& entry : asList(list))
        if (auto herb = AssistantHerb::fromJson(entry))
            herbs.append(*herb);
    return herbs;
}

QJsonArray writeHerbs(const QList<AssistantHerb>& herbs) {
    QJsonArray list;
    for (const AssistantHerb& herb : herbs)
        list.append(herb.toJson());
    return list;
}

const QList<std::pair<AssistantResponse::Type, QString>>& typeNames() {
    using T = AssistantResponse::Type;
    static const QList<std::pair<T, QString>> names{
        {T::ChatAnswer, QStringLiteral("chatAnswer")},
        {T::TemplateMatch, QStringLiteral("templateMatch")},
        {T::TemporaryPrescriptionReady, QStringLiteral("temporaryPrescriptionReady")},
        {T::PrescriptionNotSupported, QStringLiteral("prescriptionNotSupported")},
        {T::NeedClarification, QStringLiteral("needClarification")},
        {T::Error, QStringLiteral("error")}};
    return names;
}

} // namespace

QJsonValue wireMember(const QJsonObject& record, const QString& serviceName) {
    const QJsonValue value = record.value(serviceName);
    if (!value.isUndefined())
        return value;
    return record.value(camelCase(serviceName));
}

QString AssistantHerb::dosageLabel() const {
    if (!(dosage > 0))
        return {};
    const bool whole = std::floor(dosage) == dosage;
    return QString::number(dosage, 'f', whole ? 0 : 1) + unit;
}

std::optional<AssistantHerb> AssistantHerb::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    AssistantHerb herb;
    herb.name = trimmedText(wireMember(record, QStringLiteral("name")));
    if (herb.name.isEmpty())
        return std::nullopt;
    herb.dosage = toNumber(wireMember(record, QStringLiteral("dosage")), 0);
    herb.unit = trimmedText(wireMember(record, QStringLiteral("unit")));
    if (herb.unit.isEmpty())
        herb.unit = QStringLiteral("g");
    herb.note = trimmedText(wireMember(record, QStringLiteral("note")));
    herb.supported = readFlag(wireMember(record, QStringLiteral("supported")));
    herb.matchedName = optionalText(wireMember(record, QStringLiteral("matched_name")));
    herb.matchedId = positiveId(wireMember(record, QStringLiteral("matched_id")));
    herb.price = toNumber(wireMember(record, QStringLiteral("price")), 0);
    return herb;
}

QJsonObject AssistantHerb::toJson() const {
    QJsonObject record{{QStringLiteral("name"), name},
                       {QStringLiteral("dosage"), dosage},
                       {QStringLiteral("unit"), unit},
                       {QStringLiteral("note"), note},
                       {QStringLiteral("supported"), supported}};
    if (matchedName)
        record.insert(QStringLiteral("matched_name"), *matchedName);
    if (matchedId && *matchedId > 0)
        record.insert(QStringLiteral("matched_id"), *matchedId);
    if (price > 0)
        record.insert(QStringLiteral("price"), price);
    return record;
}

AssistantResponse AssistantResponse::make(Type type, QString replyText) {
    AssistantResponse response;
    response.type = type;
    response.replyText = std::move(replyText);
    return response;
}

bool AssistantResponse::offersDraft() const {
    return prescriptionDraft && !prescriptionDraft->isEmpty() &&
           (type == Type::TemplateMatch || type == Type::TemporaryPrescriptionReady);
}

QString AssistantResponse::typeName(Type type) {
    for (const auto& [value, name] : typeNames())
        if (value == type)
            return name;
    return typeNames().first().second;
}

AssistantResponse::Type AssistantResponse::typeFromName(const QString& name) {
    const QString trimmed = name.trimmed();
    for (const auto& [value, known] : typeNames())
        if (known == trimmed)
            return value;
    return Type::ChatAnswer;
}

AssistantResponse AssistantResponse::fromJson(const QJsonObject& payload) {
    AssistantResponse response;
    QJsonValue type = wireMember(payload, QStringLiteral("type"));
    if (!isPresent(type))
        type = wireMember(payload, QStringLiteral("response_type"));
    response.type = typeFromName(toText(type));
    response.replyText = toText(wireMember(payload, QStringLiteral("reply_text")));
    response.formulaName = optionalText(wireMember(payload, QStringLiteral("formula_name")));
    for (const QJsonValue& alias : asList(wireMember(payload, QStringLiteral("formula_aliases")))) {
        const QString text = trimmedText(alias);
        if (!text.isEmpty())
            response.formulaAliases.append(text);
    }
    response.herbs = readHerbs(wireMember(payload, QStringLiteral("herbs")));
    response.supportedHerbs = readHerbs(wireMember(payload, QStringLiteral("supported_herbs")));
    response.missingHerbs = readHerbs(wireMember(payload, QStringLiteral("missing_herbs")));
    const QJsonValue tpl = wireMember(payload, QStringLiteral("template"));
    if (tpl.isObject()) {
        const QJsonObject record = tpl.toObject();
        AssistantTemplate info;
        info.id = toInt(wireMember(record, QStringLiteral("id")), 0);
        info.title = trimmedText(wireMember(record, QStringLiteral("title")));
        info.name = trimmedText(wireMember(record, QStringLiteral("name")));
        info.isSystem = readFlag(wireMember(record, QStringLiteral("is_system")));
        info.itemCount = toInt(wireMember(record, QStringLiteral("item_count")), 0);
        info.dosageForm = optionalText(wireMember(record, QStringLiteral("dosage_form")));
        response.templateInfo = info;
    }
    response.clarificationQuestion =
        optionalText(wireMember(payload, QStringLiteral("clarification_question")));
    const QJsonValue draft = wireMember(payload, QStringLiteral("prescription_draft"));
    if (draft.isObject())
        response.prescriptionDraft = draft.toObject();
    return response;
}

QJsonObject AssistantResponse::toJson() const {
    QJsonObject payload{
        {QStringLiteral("type"), typeName(type)},
        {QStringLiteral("reply_text"), replyText},
        {QStringLiteral("formula_aliases"), QJsonArray::fromStringList(formulaAliases)},
        {QStringLiteral("herbs"), writeHerbs(herbs)},
        {QStringLiteral("supported_herbs"), writeHerbs(supportedHerbs)},
        {QStringLiteral("missing_herbs"), writeHerbs(missingHerbs)}};
    if (formulaName)
        payload.insert(QStringLiteral("formula_name"), *formulaName);
    if (templateInfo) {
        QJsonObject tpl{{QStringLiteral("id"), templateInfo->id},
                        {QStringLiteral("title"), templateInfo->title},
                        {QStringLiteral("name"), templateInfo->name},
                        {QStringLiteral("is_system"), templateInfo->isSystem},
                        {QStringLiteral("item_count"), templateInfo->itemCount}};
        if (templateInfo->dosageForm)
            tpl.insert(QStringLiteral("dosage_form"), *templateInfo->dosageForm);
        payload.insert(QStringLiteral("template"), tpl);
    }
    if (clarificationQuestion)
        payload.insert(QStringLiteral("clarification_question"), *clarificationQuestion);
    if (prescriptionDraft)
        payload.insert(QStringLiteral("prescription_draft"), *prescriptionDraft);
    return payload;
}

ChatMessage ChatMessage::fromJson(const QJsonValue& value, const QDateTime& now) {
    const QJsonObject record = asRecord(value);
    ChatMessage message;
    const QJsonValue id = wireMember(record, QStringLiteral("id"));
    const std::optional<qint64> serverId = toIntOrNull(id);
    if (serverId && *serverId > 0) {
        message.serverId = serverId;
        message.id = QString::number(*serverId);
    } else if (const auto clientId =
                   optionalText(wireMember(record, QStringLiteral("client_id")))) {
        message.id = *clientId;
    } else {
        message.id = QString::number(now.toMSecsSinceEpoch() * 1000);
    }
    message.sessionId = positiveId(wireMember(record, QStringLiteral("session_id")));
    const QString role = trimmedText(wireMember(record, QStringLiteral("role"))).toLower();
    message.role = role == u"assistant" ? Role::Assistant : Role::User;
    message.text = toText(wireMember(record, QStringLiteral("text")));
    message.createdAt = dateOr(wireMember(record, QStringLiteral("created_at")), now);
    const QJsonObject payload = asRecord(wireMember(record, QStringLiteral("response_payload")));
    if (!payload.isEmpty()) {
        message.response = AssistantResponse::fromJson(payload);
    } else if (message.isAssistant()) {
        message.response =
            AssistantResponse::make(AssistantResponse::typeFromName(toText(
                                        wireMember(record, QStringLiteral("response_type")))),
                                    message.text);
    }
    return message;
}

QJsonObject ChatMessage::toWireJson() const {
    QJsonObject record{{QStringLiteral("text"), text}};
    if (isAssistant() && response) {
        record.insert(QStringLiteral("response_type"), AssistantResponse::typeName(response->type));
        record.insert(QStringLiteral("response_payload"), response->toJson());
    }
    return record;
}

QString ChatSession::displayTitle() const {
    if (!title.isEmpty())
        return title;
    if (!summary.isEmpty())
        return summary;
    return QStringLiteral("未命名对话");
}

ChatSession ChatSession::fromJson(const QJsonValue& value, const QDateTime& now) {
    const QJsonObject record = asRecord(value);
    ChatSession session;
    session.id = toInt(wireMember(record, QStringLiteral("id")), 0);
    session.title = trimmedText(wireMember(record, QStringLiteral("title")));
    session.summary = trimmedText(wireMember(record, QStringLiteral("summary")));
    session.messageCount = toInt(wireMember(record, QStringLiteral("message_count")), 0);
    session.lastMessageAt = dateOr(wireMember(record, QStringLiteral("last_message_at")), now);
    session.createdAt = dateOr(wireMember(record, QStringLiteral("created_at")), now);
    session.updatedAt = dateOr(wireMember(record, QStringLiteral("updated_at")), now);
    return session;
}

} // namespace hc
