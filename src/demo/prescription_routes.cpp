#include "core/clock.h"
#include "core/coerce.h"
#include "demo/demo_backend.h"
#include "demo/demo_doctor.h"
#include "demo/demo_pinyin.h"
#include "demo/demo_prescription_samples.h"
#include "demo/demo_record_book.h"
#include "demo/demo_routes.h"
#include "prescription/herb_matching.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace hc::demo {

namespace {

constexpr int defaultPageSize = 20;

DemoPrescriptionData& samples(DemoCall& call) {
    return call.state.area<DemoPrescriptionData>();
}

DemoReply packagings(DemoCall& call) {
    return DemoReply::ok(samples(call).packagings);
}

DemoReply pharmacies(DemoCall& call) {
    return DemoReply::ok(samples(call).pharmacies);
}

DemoReply dosageForms(DemoCall& call) {
    return DemoReply::ok(samples(call).dosageForms);
}

DemoReply clinicInfo(DemoCall& call) {
    return DemoReply::ok(samples(call).clinic);
}

bool herbFits(const QString& name, const QString& keyword, bool exact) {
    const QString key = herbNameKey(keyword);
    if (exact)
        return !key.isEmpty() && herbNameKey(name) == key;
    return name.contains(keyword) || (!key.isEmpty() && herbNameKey(name).contains(key)) ||
           pinyinFits(name, keyword);
}

DemoReply searchMedicines(DemoCall& call) {
    const DemoPrescriptionData& data = samples(call);
    const QString keyword =
        call.queryValue(QStringLiteral("keyword")).value_or(QString()).trimmed();
    const bool exact = call.queryValue(QStringLiteral("exact_name")) == u"true";
    const auto pageSize =
        parseInteger(call.queryValue(QStringLiteral("page_size")).value_or(QString()));
    const int limit =
        pageSize && *pageSize > 0
            ? static_cast<int>(std::min<qint64>(*pageSize, std::numeric_limits<int>::max()))
            : defaultPageSize;
    const auto pharmacy = data.pharmacy(
        parseInteger(call.queryValue(QStringLiteral("pharmacy_id")).value_or(QString()))
            .value_or(0));

    QJsonArray hits;
    if (pharmacy && !keyword.isEmpty()) {
        for (const QJsonValue& entry : data.herbs) {
            QJsonObject herb = entry.toObject();
            if (!herbFits(toText(herb.value(u"name")), keyword, exact))
                continue;
            herb.insert(QStringLiteral("pharmacy_id"), pharmacy->value(u"id"));
            herb.insert(QStringLiteral("pharmacy_name"), pharmacy->value(u"name"));
            hits.append(herb);
        }
    }
    const qsizetype total = hits.size();
    while (hits.size() > limit)
        hits.removeLast();
    return DemoReply::ok(QJsonObject{{QStringLiteral("list"), hits},
                                     {QStringLiteral("total"), static_cast<double>(total)},
                                     {QStringLiteral("page"), 1},
                                     {QStringLiteral("page_size"), limit}});
}

DemoReply calculate(DemoCall& call) {
    return DemoReply::ok(priceDemoPrescription(samples(call), asRecord(call.body)));
}

// The list and detail members of a new record, taken from the submitted body.
QJsonObject newRecord(DemoCall& call, qint64 id, const QJsonObject& calculation) {
    const QJsonObject body = asRecord(call.body);
    const QDateTime now = call.clock.now();
    QJsonObject record = body;
    const auto pharmacy = samples(call).pharmacy(toInt(body.value(u"pharmacy_id")));
    const QString number =
        QStringLiteral("RX%1%2").arg(now.toString(QStringLiteral("yyyyMMdd"))).arg(id);
    record.insert(QStringLiteral("id"), static_cast<double>(id));
    record.insert(QStringLiteral("prescription_id"), static_cast<double>(id));
    record.insert(QStringLiteral("prescription_no"), number);
    record.insert(QStringLiteral("order_no"), number);
    record.insert(QStringLiteral("doctor_name"), demoDoctorName());
    record.insert(QStringLiteral("status"), 1);
    record.insert(QStringLiteral("status_text"), QStringLiteral("pending"));
    record.insert(QStringLiteral("pharmacy_name"),
                  pharmacy ? pharmacy->value(u"name") : QJsonValue(QString()));
    record.insert(QStringLiteral("items"), calculation.value(u"items"));
    for (const QString& key :
         {QStringLiteral("medicine_total"), QStringLiteral("processing_fee"),
          QStringLiteral("shipping_fee"), QStringLiteral("total_amount"),
          QStringLiteral("final_amount"), QStringLiteral("delivery_packaging_fee")})
        record.insert(key, calculation.value(key));
    record.insert(QStringLiteral("amount"), calculation.value(u"total_amount"));
    record.insert(QStringLiteral("create_time"), now.toString(Qt::ISODate));
    record.insert(QStringLiteral("created_at"), now.toString(Qt::ISODate));
    return record;
}

DemoReply createPrescription(DemoCall& call) {
    const QJsonObject calculation = priceDemoPrescription(samples(call), asRecord(call.body));
    DemoRecordBook& book = call.state.area<DemoRecordBook>();
    const qint64 id = book.freshId();
    const bool corporate = call.switches.corporateDoctor;
    QJsonObject record = newRecord(call, id, calculation);
    record.insert(QStringLiteral("is_corporate_order"), corporate);
    book.addNewest(record);
    return DemoReply::ok(
        QJsonObject{{QStringLiteral("prescription_id"), static_cast<double>(id)},
                    {QStringLiteral("total_amount"), calculation.value(u"total_amount")},
                    {QStringLiteral("calculation"), calculation},
                    {QStringLiteral("payment_required"), !corporate},
                    {QStringLiteral("is_corporate_order"), corporate}},
        QStringLiteral("处方创建成功"));
}

} // namespace

void registerPrescriptionRoutes(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/delivery-packaging"), packagings);
    routes.add("GET", QStringLiteral("/prescription/pharmacies"), pharmacies);
    routes.add("GET", QStringLiteral("/prescription/dosage-forms"), dosageForms);
    routes.add("GET", QStringLiteral("/prescription/clinic-info"), clinicInfo);
    routes.add("GET", QStringLiteral("/prescription/medicines/search"), searchMedicines);
    routes.add("POST", QStringLiteral("/prescription/calculate"), calculate);
    registerSignatureRoutes(routes);
    routes.add("POST", QStringLiteral("/prescription/create"), createPrescription);
}

} // namespace hc::demo
