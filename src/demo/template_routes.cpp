#include "core/coerce.h"
#include "demo/demo_backend.h"
#include "demo/demo_pinyin.h"
#include "demo/demo_routes.h"
#include "demo/template_samples.h"

#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace hc::demo {

namespace {

// A number past what an int holds counts as the largest one (a page far beyond the end).
int positiveQuery(const DemoCall& call, const QString& name, int fallback) {
    const auto value = parseInteger(call.queryValue(name).value_or(QString()));
    if (!value || *value <= 0)
        return fallback;
    return static_cast<int>(std::min<qint64>(*value, std::numeric_limits<int>::max()));
}

// The service's list filter: is_system "true"/"false", keyword in title (or its pinyin) or
// description, and for prescription templates the category.
QJsonArray filtered(const QJsonArray& all, const DemoCall& call) {
    const auto isSystem = call.queryValue(QStringLiteral("is_system"));
    const QString keyword =
        call.queryValue(QStringLiteral("keyword")).value_or(QString()).trimmed();
    const auto category = call.queryValue(QStringLiteral("category_id"));
    QJsonArray kept;
    for (const QJsonValue& entry : all) {
        const QJsonObject record = entry.toObject();
        if (isSystem && record.value(u"is_system").toBool() != (*isSystem == u"true"))
            continue;
        if (category && toText(record.value(u"category_id")) != *category)
            continue;
        if (!keyword.isEmpty() && !toText(record.value(u"title")).contains(keyword) &&
            !toText(record.value(u"description")).contains(keyword) &&
            !pinyinFits(toText(record.value(u"title")), keyword))
            continue;
        kept.append(record);
    }
    return kept;
}

QJsonObject page(const QJsonArray& list, const DemoCall& call) {
    const int number = positiveQuery(call, QStringLiteral("page"), 1);
    const int size = positiveQuery(call, QStringLiteral("page_size"), 20);
    QJsonArray shown;
    for (qsizetype i = qsizetype(number - 1) * size; i < list.size() && shown.size() < size; ++i)
        shown.append(list.at(i));
    return {{QStringLiteral("list"), shown},
            {QStringLiteral("total"), list.size()},
            {QStringLiteral("page"), number},
            {QStringLiteral("page_size"), size}};
}

DemoReply prescriptionTemplates(DemoCall& call) {
    return DemoReply::ok(page(filtered(samplePrescriptionTemplates(call.clock), call), call));
}

DemoReply prescriptionTemplate(DemoCall& call) {
    for (const QJsonValue& entry : samplePrescriptionTemplates(call.clock))
        if (toText(entry.toObject().value(u"id")) == call.param(QStringLiteral("id")))
            return DemoReply::ok(entry);
    return DemoReply::error(404, QStringLiteral("模板不存在"));
}

DemoReply categories(DemoCall&) {
    return DemoReply::ok(sampleTemplateCategories());
}

DemoReply symptoms(DemoCall& call) {
    return DemoReply::ok(page(filtered(sampleSymptomTemplates(call.clock), call), call));
}

DemoReply advice(DemoCall& call) {
    return DemoReply::ok(page(filtered(sampleAdviceTemplates(call.clock), call), call));
}

} // namespace

void registerTemplateRoutes(DemoRoutes& routes) {
    const QString prescription = QStringLiteral("/prescription/templates");
    routes.add("GET", prescription, prescriptionTemplates);
    routes.add("GET", prescription + QStringLiteral("/:id"), prescriptionTemplate);
    routes.add("POST", prescription, acceptedWrite);
    routes.add("PUT", prescription + QStringLiteral("/:id"), acceptedWrite);
    routes.add("DELETE", prescription + QStringLiteral("/:id"), acceptedWrite);
    routes.add("GET", QStringLiteral("/template-management/categories"), categories);
    routes.add("GET", QStringLiteral("/template-management/symptoms"), symptoms);
    routes.add("GET", QStringLiteral("/template-management/advice"), advice);
    for (const QString& phrases : {QStringLiteral("/template-management/symptoms"),
                                   QStringLiteral("/template-management/advice")}) {
        routes.add("POST", phrases, acceptedWrite);
        routes.add("PUT", phrases + QStringLiteral("/:id"), acceptedWrite);
        routes.add("DELETE", phrases + QStringLiteral("/:id"), acceptedWrite);
    }

    routes.addEmptyAnswer(prescription, QJsonObject{{QStringLiteral("list"), QJsonArray()},
                                                    {QStringLiteral("total"), 0},
                                                    {QStringLiteral("page"), 1},
                                                    {QStringLiteral("page_size"), 20}});
    const QJsonObject emptyList{{QStringLiteral("list"), QJsonArray()}};
    routes.addEmptyAnswer(QStringLiteral("/template-management/symptoms"), emptyList);
    routes.addEmptyAnswer(QStringLiteral("/template-management/advice"), emptyList);
}

} // namespace hc::demo
