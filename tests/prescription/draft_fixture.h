#pragma once

#include "core/async.h"
#include "prescription/draft_store.h"
#include "support/test_context.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <optional>

// A draft store on scripted replies: two pharmacies (the first the default), the forms "汤剂"
// (one option) and "不代煎", one saved address in Beijing, and prices for every calculation.
namespace hc::test {

inline const QString calculatePath = QStringLiteral("/prescription/calculate");
inline const QString searchPath = QStringLiteral("/prescription/medicines/search");
inline const QString createPath = QStringLiteral("/prescription/create");

inline QJsonObject calculationData(double total, qint64 herbId = 101, double price = 0.5) {
    return {{QStringLiteral("total_amount"), total},
            {QStringLiteral("medicine_total"), total - 12},
            {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("herb_id"), herbId},
                                                             {QStringLiteral("price"), price}}}}};
}

// The catalogue entry an exact search at the given pharmacy finds for 当归.
inline QJsonArray angelicaAt(qint64 pharmacyId) {
    return {QJsonObject{{QStringLiteral("id"), pharmacyId == 2 ? 201 : 101},
                        {QStringLiteral("name"), QStringLiteral("当归")},
                        {QStringLiteral("unit"), QStringLiteral("g")},
                        {QStringLiteral("price"), 0.6},
                        {QStringLiteral("pharmacy_id"), pharmacyId}}};
}

inline MedicineItem herb(qint64 id, const QString& name, double dosage) {
    MedicineItem item;
    item.id = id;
    item.name = name;
    item.dosage = dosage;
    item.price = 0.3;
    return item;
}

// "名:用量[:单位]" per line, so a case reads like the prescription it stands for; ids follow the
// order.
inline QList<MedicineItem> linesOf(const QStringList& written) {
    QList<MedicineItem> lines;
    for (const QString& line : written) {
        const QStringList fields = line.split(u':');
        MedicineItem item = herb(lines.size() + 1, fields.value(0), fields.value(1).toDouble());
        item.unit = fields.value(2, QStringLiteral("g"));
        lines.append(item);
    }
    return lines;
}

inline Pharmacy secondPharmacy() {
    return Pharmacy::fromJson(QJsonObject{{QStringLiteral("id"), 2},
                                          {QStringLiteral("name"), QStringLiteral("禾川中药房")}});
}

inline PatientInfo patient(const QString& name) {
    PatientInfo info;
    info.name = name;
    info.gender = QStringLiteral("女");
    info.age = 36;
    return withPatientDefaults(info);
}

// A reply that waits for its gate.
inline FakeTransport::Reply held(FakeTransport::Reply reply, std::shared_ptr<Notifier> gate) {
    reply.gate = std::move(gate);
    return reply;
}

// Lets every reply already released run to its end: resumptions travel as posted events, one
// hop per pass.
inline void drain() {
    for (int pass = 0; pass < 50; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

template <typename T> QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T>& out) {
    out = co_await std::move(task);
}

// QCoro::waitFor for results that have no empty state.
template <typename T> T waitForValue(QCoro::Task<T> task) {
    std::optional<T> out;
    QCoro::waitFor(storeInto(std::move(task), out));
    return std::move(*out);
}

// The service behind a draft: two pharmacies (the first the default), the forms "汤剂" (one
// option) and "不代煎", one saved address in Beijing and one packaging besides the default.
inline void scriptDraftService(FakeTransport& t) {
    t.on("GET", QStringLiteral("/prescription/pharmacies"),
         FakeTransport::envelope(
             QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                    {QStringLiteral("name"), QStringLiteral("松岭原煎药中心")},
                                    {QStringLiteral("is_default"), true}},
                        QJsonObject{{QStringLiteral("id"), 2},
                                    {QStringLiteral("name"), QStringLiteral("禾川中药房")}}}));
    t.on("GET", QStringLiteral("/prescription/dosage-forms"),
         FakeTransport::envelope(
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("汤剂")},
                                    {QStringLiteral("processing_options"),
                                     QJsonObject{{QStringLiteral("standard"),
                                                  QJsonObject{{QStringLiteral("label"),
                                                               QStringLiteral("标准制作")}}}}}},
                        QJsonObject{{QStringLiteral("name"), QStringLiteral("不代煎")}}}));
    t.on("GET", QStringLiteral("/user/addresses"),
         FakeTransport::envelope(
             QJsonObject{{QStringLiteral("addresses"),
                          QJsonArray{QJsonObject{
                              {QStringLiteral("id"), 5},
                              {QStringLiteral("recipient_name"), QStringLiteral("王敏")},
                              {QStringLiteral("recipient_phone"), QStringLiteral("13900000000")},
                              {QStringLiteral("province"), QStringLiteral("北京市")},
                              {QStringLiteral("city"), QStringLiteral("北京市")},
                              {QStringLiteral("district"), QStringLiteral("东城区")},
                              {QStringLiteral("detail_address"), QStringLiteral("东华门大街1号")},
                              {QStringLiteral("is_default"), true}}}}}));
    t.on("GET", QStringLiteral("/delivery-packaging"),
         FakeTransport::envelope(
             QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                    {QStringLiteral("name"), QStringLiteral("精品礼盒")},
                                    {QStringLiteral("fee"), 12},
                                    {QStringLiteral("version"), 1}}}));
}

struct DraftFixture {
    TestContext ctx;
    DraftStore& store = ctx.app().prescription();

    // Released replies finish before the store goes away.
    ~DraftFixture() { drain(); }
    DraftFixture(const DraftFixture&) = delete;
    DraftFixture& operator=(const DraftFixture&) = delete;

    DraftFixture() { scriptDraftService(ctx.transport()); }

    FakeTransport& transport() { return ctx.transport(); }
    int calculations() { return ctx.transport().count("POST", calculatePath); }
    void priceEverything() {
        transport().on("POST", calculatePath, FakeTransport::envelope(calculationData(100)));
    }
    // Pharmacy, form and address chosen; nothing else.
    void initialize() { QCoro::waitFor(store.initialize()); }
    bool settled() {
        return QTest::qWaitFor([this] { return !store.state().isCalculating; }, 20000);
    }
    // Waits until the request has been sent that often.
    bool requested(const QByteArray& method, const QString& path, int count = 1) {
        return QTest::qWaitFor([&] { return ctx.transport().count(method, path) >= count; }, 20000);
    }
};

} // namespace hc::test
