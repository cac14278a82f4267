#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The assistant's chat: messages, the structured answers of the prescribing agent and the saved
// conversations, with their service wire forms.
namespace hc {

struct AssistantHerb {
    QString name;
    double dosage = 0; // per dose
    QString unit = QStringLiteral("g");
    QString note;
    bool supported = false;
    std::optional<QString> matchedName;
    std::optional<qint64> matchedId;
    double price = 0;

    // "9g", "1.5g"; empty when there is no dosage.
    QString dosageLabel() const;
    // The catalogue name when matched, else the name as given.
    QString shownName() const { return matchedName.value_or(name); }

    static std::optional<AssistantHerb> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

struct AssistantTemplate {
    qint64 id = 0;
    QString title;
    QString name;
    bool isSystem = false;
    qint64 itemCount = 0;
    std::optional<QString> dosageForm;
};

struct AssistantResponse {
    enum class Type {
        ChatAnswer,
        TemplateMatch,
        TemporaryPrescriptionReady,
        PrescriptionNotSupported,
        NeedClarification,
        Error
    };

    Type type = Type::ChatAnswer;
    QString replyText;
    std::optional<QString> formulaName;
    QStringList formulaAliases;
    QList<AssistantHerb> herbs;
    QList<AssistantHerb> supportedHerbs;
    QList<AssistantHerb> missingHerbs;
    std::optional<AssistantTemplate> templateInfo; // `template`
    std::optional<QString> clarificationQuestion;
    std::optional<QJsonObject> prescriptionDraft;

    static AssistantResponse make(Type type, QString replyText);
    // A draft the doctor can load with one click.
    bool offersDraft() const;

    static QString typeName(Type type);
    // Any name that is not one of the six counts as a chat answer.
    static Type typeFromName(const QString& name);

    static AssistantResponse fromJson(const QJsonObject& payload);
    QJsonObject toJson() const;
};

struct ChatMessage {
    enum class Role { User, Assistant };

    QString id;
    std::optional<qint64> serverId;
    std::optional<qint64> sessionId;
    Role role = Role::User;
    QString text;
    QDateTime createdAt;
    std::optional<AssistantResponse> response;

    bool isAssistant() const { return role == Role::Assistant; }

    // Unreadable dates become `now`; a message without any id gets `now` in microseconds.
    static ChatMessage fromJson(const QJsonValue& value, const QDateTime& now);
    // The written form of a turn's message.
    QJsonObject toWireJson() const;
};

struct ChatSession {
    qint64 id = 0;
    QString title;
    QString summary;
    qint64 messageCount = 0;
    QDateTime lastMessageAt;
    QDateTime createdAt;
    QDateTime updatedAt;

    QString displayTitle() const;
    static ChatSession fromJson(const QJsonValue& value, const QDateTime& now);
};

// The member under its service name, else under the camel-case form of that name.
QJsonValue wireMember(const QJsonObject& record, const QString& serviceName);

} // namespace hc
