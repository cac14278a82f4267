#pragma once

#include "core/url.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Templates save typing: named phrases for symptoms and advice, and named herb lists.
namespace hc {

// A symptom or advice phrase.
struct PhraseTemplate {
    qint64 id = 0;
    QString title;
    QString description; // the phrase
    std::optional<qint64> doctorId;
    std::optional<QString> doctorName;
    bool isSystem = false;
    qint64 useCount = 0;
    int status = 1;
    QString createdAt;
    QString updatedAt;

    static PhraseTemplate fromJson(const QJsonValue& value);
};

// One herb of a prescription template, in the service's member names. `quantity` is what is
// applied to a draft; `dosage` is the text shown and edited.
struct TemplateItem {
    qint64 herb_id = 0;
    QString herb_name;
    double quantity = 0;
    QString dosage;
    QString unit = QStringLiteral("g");
    QJsonValue usage; // the service's value, null when none
    QJsonValue frequency;
    QJsonValue duration;
    QJsonValue note;
    qint64 sort_order = 0;

    static TemplateItem fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

struct PrescriptionTemplate {
    qint64 id = 0;
    QString title;
    QString name;
    std::optional<qint64> categoryId;
    std::optional<qint64> doctorId;
    std::optional<QString> doctorName;
    QString description;
    QString dosageForm = QStringLiteral("汤剂");
    std::optional<qint64> adviceTemplateId;
    std::optional<qint64> symptomTemplateId;
    bool isSystem = false;
    qint64 useCount = 0;
    int status = 1;
    QString createdAt;
    QString updatedAt;
    QList<TemplateItem> items;
    qint64 itemCount = 0;
    std::optional<PhraseTemplate> adviceTemplate;
    std::optional<PhraseTemplate> symptomTemplate;

    static PrescriptionTemplate fromJson(const QJsonValue& value);
    // The body of a create or update: absent references are sent as null.
    QJsonObject toRequestBody() const;
};

// Templates grouped by department (科室).
struct TemplateCategory {
    qint64 id = 0;
    QString name;
    QString description;
    qint64 sortOrder = 0;
    int status = 1;

    static TemplateCategory fromJson(const QJsonValue& value);
};

// A dosage form offered when a template is edited.
struct DosageFormOption {
    qint64 id = 0;
    QString name;
    QString code;
    QString description;
    qint64 processType = 0; // process_type

    static DosageFormOption fromJson(const QJsonValue& value);
};

// A catalogue herb found for a template.
struct TemplateHerbHit {
    qint64 id = 0;
    QString name;
    QString unit = QStringLiteral("g");
    QString category;
};

struct TemplateFilter {
    int page = 1;
    int pageSize = 20;
    std::optional<QString> keyword; // sent only when not empty
    std::optional<bool> isSystem;
    std::optional<qint64> categoryId;

    Query toQuery() const;
};

// One page of prescription templates. A failed load is an empty page with total 0; `failure`
// keeps its reason so that a caller can tell it from a page that is really empty.
struct TemplatePage {
    QList<PrescriptionTemplate> list;
    qint64 total = 0;
    int page = 1;
    int pageSize = 20;
    std::optional<QString> failure;

    bool ok() const { return !failure.has_value(); }
};

} // namespace hc
