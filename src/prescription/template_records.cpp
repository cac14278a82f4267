#include "prescription/template_records.h"

#include "core/coerce.h"

#include <QJsonArray>

#include <limits>

namespace hc {

namespace {

std::optional<qint64> optionalId(const QJsonValue& value) {
    return toWholeOrNull(value);
}

QJsonValue idOrNull(const std::optional<qint64>& id) {
    return id ? QJsonValue(static_cast<double>(*id)) : QJsonValue(QJsonValue::Null);
}

// The service's value as it came; none (null) when absent.
QJsonValue valueOrNull(const QJsonValue& value) {
    return isPresent(value) ? value : QJsonValue(QJsonValue::Null);
}

int statusOf(const QJsonObject& record) {
    const qint64 status = toInt(record.value(u"status"), 1);
    return status >= std::numeric_limits<int>::min() && status <= std::numeric_limits<int>::max()
               ? static_cast<int>(status)
               : 1;
}

std::optional<PhraseTemplate> optionalPhrase(const QJsonValue& value) {
    return value.isObject() ? std::optional<PhraseTemplate>(PhraseTemplate::fromJson(value))
                            : std::nullopt;
}

} // namespace

PhraseTemplate PhraseTemplate::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    PhraseTemplate phrase;
    phrase.id = toInt(record.value(u"id"));
    phrase.title = toText(record.value(u"title"));
    phrase.description = toText(record.value(u"description"));
    phrase.doctorId = optionalId(record.value(u"doctor_id"));
    phrase.doctorName = toTextOrNull(record.value(u"doctor_name"));
    phrase.isSystem = record.value(u"is_system") == QJsonValue(true);
    phrase.useCount = toInt(record.value(u"use_count"));
    phrase.status = statusOf(record);
    phrase.createdAt = toText(record.value(u"created_at"));
    phrase.updatedAt = toText(record.value(u"updated_at"));
    return phrase;
}

TemplateItem TemplateItem::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    TemplateItem item;
    item.herb_id = toInt(record.value(u"herb_id"));
    item.herb_name = toText(record.value(u"herb_name"));
    item.quantity = toNumber(record.value(u"quantity"));
    item.dosage = toText(record.value(u"dosage"));
    item.unit = toText(record.value(u"unit"), QStringLiteral("g"));
    item.usage = valueOrNull(record.value(u"usage"));
    item.frequency = valueOrNull(record.value(u"frequency"));
    item.duration = valueOrNull(record.value(u"duration"));
    item.note = valueOrNull(record.value(u"note"));
    item.sort_order = toInt(record.value(u"sort_order"));
    return item;
}

QJsonObject TemplateItem::toJson() const {
    return {{QStringLiteral("herb_id"), static_cast<double>(herb_id)},
            {QStringLiteral("herb_name"), herb_name},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("dosage"), dosage},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("usage"), usage},
            {QStringLiteral("frequency"), frequency},
            {QStringLiteral("duration"), duration},
            {QStringLiteral("note"), note},
            {QStringLiteral("sort_order"), static_cast<double>(sort_order)}};
}

PrescriptionTemplate PrescriptionTemplate::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    PrescriptionTemplate tpl;
    tpl.id = toInt(record.value(u"id"));
    tpl.title = toText(record.value(u"title"));
    tpl.name = toText(record.value(u"name"));
    tpl.categoryId = optionalId(record.value(u"category_id"));
    tpl.doctorId = optionalId(record.value(u"doctor_id"));
    tpl.doctorName = toTextOrNull(record.value(u"doctor_name"));
    tpl.description = toText(record.value(u"description"));
    tpl.dosageForm = toText(record.value(u"dosage_form"), QStringLiteral("汤剂"));
    tpl.adviceTemplateId = optionalId(record.value(u"advice_template_id"));
    tpl.symptomTemplateId = optionalId(record.value(u"symptom_template_id"));
    tpl.isSystem = record.value(u"is_system") == QJsonValue(true);
    tpl.useCount = toInt(record.value(u"use_count"));
    tpl.status = statusOf(record);
    tpl.createdAt = toText(record.value(u"created_at"));
    tpl.updatedAt = toText(record.value(u"updated_at"));
    for (const QJsonValue& entry : asList(record.value(u"items")))
        tpl.items.append(TemplateItem::fromJson(entry));
    tpl.itemCount = toInt(record.value(u"item_count"));
    tpl.adviceTemplate = optionalPhrase(record.value(u"advice_template"));
    tpl.symptomTemplate = optionalPhrase(record.value(u"symptom_template"));
    return tpl;
}

QJsonObject PrescriptionTemplate::toRequestBody() const {
    QJsonArray itemList;
    for (const TemplateItem& item : items)
        itemList.append(item.toJson());
    return {{QStringLiteral("title"), title},
            {QStringLiteral("name"), name},
            {QStringLiteral("description"), description},
            {QStringLiteral("dosage_form"), dosageForm},
            {QStringLiteral("items"), itemList},
            {QStringLiteral("category_id"), idOrNull(categoryId)},
            {QStringLiteral("advice_template_id"), idOrNull(adviceTemplateId)},
            {QStringLiteral("symptom_template_id"), idOrNull(symptomTemplateId)}};
}

TemplateCategory TemplateCategory::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    TemplateCategory category;
    category.id = toInt(record.value(u"id"));
    category.name = toText(record.value(u"name"));
    category.description = toText(record.value(u"description"));
    category.sortOrder = toInt(record.value(u"sort_order"));
    category.status = statusOf(record);
    return category;
}

DosageFormOption DosageFormOption::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    DosageFormOption option;
    option.id = toInt(record.value(u"id"));
    option.name = toText(record.value(u"name"));
    option.code = toText(record.value(u"code"));
    option.description = toText(record.value(u"description"));
    option.processType = toInt(record.value(u"process_type"));
    return option;
}

Query TemplateFilter::toQuery() const {
    Query query{{QStringLiteral("page"), QString::number(page)},
                {QStringLiteral("page_size"), QString::number(pageSize)}};
    if (keyword && !keyword->isEmpty())
        query.append({QStringLiteral("keyword"), *keyword});
    if (isSystem)
        query.append({QStringLiteral("is_system"),
                      *isSystem ? QStringLiteral("true") : QStringLiteral("false")});
    if (categoryId)
        query.append({QStringLiteral("category_id"), QString::number(*categoryId)});
    return query;
}

} // namespace hc
