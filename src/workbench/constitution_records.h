#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the constitution assessment reads from the service and sends to it.
namespace hc {

struct ConstitutionOption {
    QString key;
    QString text;
    QString detail;
};

struct ConstitutionQuestion {
    qint64 questionNumber = 0;
    QString category;
    QString question;
    QList<ConstitutionOption> options;
    bool isComplete = false;

    static ConstitutionQuestion fromJson(const QJsonValue& value);
    // The question a reply carries; nothing when its `question` is not an object.
    static std::optional<ConstitutionQuestion> carriedBy(const QJsonObject& data);
    // The options to offer: the question's own, else four general ones, or four about sleep when
    // the question is about sleep.
    QList<ConstitutionOption> shownOptions() const;
};

QList<ConstitutionOption> defaultConstitutionOptions(const QString& question);

struct ConstitutionAnswer {
    qint64 questionNumber = 0;
    QString question;
    QString category;
    QString selectedKey;
    QString selectedText;
    std::optional<QString> customInput;

    static ConstitutionAnswer chosen(const ConstitutionQuestion& question,
                                     const ConstitutionOption& option);
    static ConstitutionAnswer supplement(const ConstitutionQuestion& question, const QString& text);
    QJsonObject toJson() const;
};

struct ConstitutionType {
    QString type;
    qint64 confidence = 0; // out of 5
    QString description;
};

struct ConstitutionRecommendations {
    QStringList diet;
    QStringList lifestyle;
    QStringList exercise;
    QStringList formulas;
    QStringList acupoints;
};

struct ConstitutionReport {
    ConstitutionType primaryConstitution;
    std::optional<ConstitutionType> secondaryConstitution;
    QString symptomAnalysis;
    QString tcmPattern;
    ConstitutionRecommendations recommendations;
    QString precautions;

    static ConstitutionReport fromJson(const QJsonValue& value);
};

// The report's headed lists in the order they are shown, empty ones left out.
struct HeadedList {
    QString heading;
    QStringList items;
};
QList<HeadedList> recommendationSections(const ConstitutionRecommendations& recommendations);

struct ConstitutionSessionSummary {
    qint64 id = 0;
    QString patientName;
    QString initialSymptoms;
    qint64 status = 0;
    QString primaryType;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> completedAt;

    static ConstitutionSessionSummary fromJson(const QJsonValue& value);
    std::optional<QDateTime> time() const { return completedAt ? completedAt : updatedAt; }
    // "{primaryType or status} · {time}".
    QString line() const;
};

QString constitutionStatusLabel(qint64 status);

struct ConstitutionRecord {
    qint64 questionNumber = 0;
    QString category;
    QString question;
    QString answerText;
};

struct ConstitutionSessionDetail {
    ConstitutionSessionSummary session;
    QList<ConstitutionRecord> records;
    std::optional<ConstitutionReport> report;

    static ConstitutionSessionDetail fromJson(const QJsonObject& data);
};

} // namespace hc
