#include "core/clock.h"
#include "core/coerce.h"
#include "demo/demo_backend.h"
#include "demo/demo_doctor.h"
#include "demo/demo_routes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hc::demo {

namespace {

const QString kNotFound = QStringLiteral("地址不存在");

// The doctor's saved addresses for the run; the clinic is there from the start.
struct DemoAddresses {
    QJsonArray list{QJsonObject{
        {QStringLiteral("id"), 1},
        {QStringLiteral("recipient_name"), QStringLiteral("林清和")},
        {QStringLiteral("recipient_phone"), QString::fromLatin1(kDemoDoctorPhone)},
        {QStringLiteral("province"), QStringLiteral("河南省")},
        {QStringLiteral("city"), QStringLiteral("郑州市")},
        {QStringLiteral("district"), QStringLiteral("金水区")},
        {QStringLiteral("detail_address"), QStringLiteral("花园路 86 号禾川中医诊所一楼")},
        {QStringLiteral("postal_code"), QStringLiteral("450003")},
        {QStringLiteral("address_name"), QStringLiteral("诊所地址")},
        {QStringLiteral("address_type"), 1},
        {QStringLiteral("is_default"), true}}};

    qsizetype indexOf(const QString& id) const {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (toText(asRecord(list.at(i)).value(u"id")) == id)
                return i;
        }
        return -1;
    }
    void markDefault(const QString& id) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            QJsonObject record = asRecord(list.at(i));
            record.insert(QStringLiteral("is_default"), toText(record.value(u"id")) == id);
            list.replace(i, record);
        }
    }
};

DemoAddresses& addressesOf(DemoCall& call) {
    return call.state.area<DemoAddresses>();
}

DemoReply list(DemoCall& call) {
    return DemoReply::ok(QJsonObject{{QStringLiteral("addresses"), addressesOf(call).list}});
}

DemoReply defaultAddress(DemoCall& call) {
    for (const QJsonValue& entry : addressesOf(call).list) {
        if (asRecord(entry).value(u"is_default") == QJsonValue(true))
            return DemoReply::ok(entry);
    }
    return DemoReply::ok(QJsonValue::Null);
}

DemoReply create(DemoCall& call) {
    DemoAddresses& addresses = addressesOf(call);
    QJsonObject record = asRecord(call.body);
    const qint64 id = call.clock.nowMs();
    record.insert(QStringLiteral("id"), static_cast<double>(id));
    addresses.list.append(record);
    if (record.value(u"is_default") == QJsonValue(true))
        addresses.markDefault(QString::number(id));
    return DemoReply::withStatus(201, record);
}

DemoReply update(DemoCall& call) {
    DemoAddresses& addresses = addressesOf(call);
    const qsizetype index = addresses.indexOf(call.param(QStringLiteral("id")));
    if (index < 0)
        return DemoReply::error(404, kNotFound);
    // The default flag changes only through its own route.
    QJsonObject record = asRecord(addresses.list.at(index));
    const QJsonObject changes = asRecord(call.body);
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.key() != u"id" && it.key() != u"is_default")
            record.insert(it.key(), it.value());
    }
    addresses.list.replace(index, record);
    return DemoReply::ok(record);
}

DemoReply remove(DemoCall& call) {
    DemoAddresses& addresses = addressesOf(call);
    const qsizetype index = addresses.indexOf(call.param(QStringLiteral("id")));
    if (index < 0)
        return DemoReply::error(404, kNotFound);
    addresses.list.removeAt(index);
    return DemoReply::ok(QJsonObject());
}

DemoReply setDefault(DemoCall& call) {
    DemoAddresses& addresses = addressesOf(call);
    const QString id = call.param(QStringLiteral("id"));
    if (addresses.indexOf(id) < 0)
        return DemoReply::error(404, kNotFound);
    addresses.markDefault(id);
    return DemoReply::ok(QJsonObject());
}

} // namespace

void registerAddressListRoute(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/addresses"), list);
}

void registerAddressRoutes(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/user/addresses"), list);
    routes.add("GET", QStringLiteral("/user/addresses/default"), defaultAddress);
    routes.add("POST", QStringLiteral("/user/addresses"), create);
    routes.add("PUT", QStringLiteral("/user/addresses/:id"), update);
    routes.add("DELETE", QStringLiteral("/user/addresses/:id"), remove);
    routes.add("POST", QStringLiteral("/user/addresses/:id/default"), setDefault);
    routes.addEmptyAnswer(QStringLiteral("/user/addresses"),
                          QJsonObject{{QStringLiteral("addresses"), QJsonArray()}});
}

} // namespace hc::demo
