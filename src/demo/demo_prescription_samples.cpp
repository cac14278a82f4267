#include "demo/demo_prescription_samples.h"

#include "core/coerce.h"
#include "prescription/dosage_form_catalogue.h"
#include "prescription/money.h"

#include <QFile>
#include <QJsonDocument>

namespace hc::demo {

namespace {

constexpr double unknownHerbPrice = 0.1;
constexpr double shippingFee = 12;

QJsonObject readSamples() {
    QFile file(QStringLiteral(":/demo/prescription_samples.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::optional<QJsonObject> findById(const QJsonArray& list, qint64 id) {
    for (const QJsonValue& entry : list)
        if (toInt(entry[QStringLiteral("id")]) == id)
            return entry.toObject();
    return std::nullopt;
}

// The form's key, whether the body names the form by its key or by its name; the processing
// parameters name it by key.
QString formKeyIn(const QJsonObject& body) {
    const QString inParams =
        toText(asRecord(body.value(u"processing_params")).value(u"dosage_form"));
    return formKeyOf(inParams.isEmpty() ? toText(body.value(u"dosage_form")) : inParams);
}

double productionFee(const QString& formKey, int doses) {
    if (formKey == u"raw")
        return 0;
    if (formKey.isEmpty() || formKey == u"decoction")
        return 3.0 * doses;
    return 120;
}

QString yuanText(qint64 cents) {
    return QStringLiteral("¥%1").arg(money::toYuan(cents), 0, 'f', 2);
}

QJsonObject detail(const QString& label, const QString& value) {
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// What the service lists under the fee: the bags and the carry bag as the doctor chose them.
QJsonArray processingDetails(const QString& formKey, const QJsonObject& params, int doses,
                             double weight, const QString& fee) {
    QJsonArray rows{detail(QStringLiteral("药材总重量"), QString::number(weight) + u'g')};
    const qint64 bags = toInt(params.value(u"package_count"));
    if (formKey.isEmpty() || formKey == u"decoction")
        rows.append(detail(QStringLiteral("包装袋数"), QString::number(doses * 2) + u'袋'));
    else if (bags > 0)
        rows.append(detail(QStringLiteral("包装袋数"), QString::number(bags) + u'袋'));
    if (toText(params.value(u"need_carry_bag")) == u"需要")
        rows.append(detail(QStringLiteral("手提袋"), QStringLiteral("需要")));
    rows.append(detail(QStringLiteral("制作费"), fee));
    return rows;
}

double packagingFee(const QJsonArray& packagings, const QJsonObject& body) {
    for (const QJsonValue& option : packagings)
        if (toInt(option[QStringLiteral("id")]) == toInt(body.value(u"delivery_packaging_id")) &&
            toInt(option[QStringLiteral("version")]) ==
                toInt(body.value(u"delivery_packaging_version")))
            return toNumber(option[QStringLiteral("fee")]);
    return 0;
}

} // namespace

DemoPrescriptionData::DemoPrescriptionData() {
    const QJsonObject samples = readSamples();
    pharmacies = samples.value(u"pharmacies").toArray();
    herbs = samples.value(u"herbs").toArray();
    dosageForms = samples.value(u"dosage_forms").toArray();
    packagings = samples.value(u"delivery_packagings").toArray();
    clinic = samples.value(u"clinic").toObject();
}

std::optional<QJsonObject> DemoPrescriptionData::herb(qint64 id) const {
    return findById(herbs, id);
}

std::optional<QJsonObject> DemoPrescriptionData::pharmacy(qint64 id) const {
    return findById(pharmacies, id);
}

QJsonObject priceDemoPrescription(const DemoPrescriptionData& data, const QJsonObject& body) {
    const QJsonValue givenDoses = body.value(u"doses");
    const int doses = isPresent(givenDoses) ? static_cast<int>(toInt(givenDoses)) : 1;
    double perDose = 0;
    double weightPerDose = 0;
    QJsonArray items;
    for (const QJsonValue& entry : asList(body.value(u"items"))) {
        const qint64 herbId = toInt(entry[QStringLiteral("herb_id")]);
        const double quantity = toNumber(entry[QStringLiteral("quantity")]);
        const auto herb = data.herb(herbId);
        const double price = herb ? toNumber(herb->value(u"price")) : unknownHerbPrice;
        perDose += price * quantity;
        weightPerDose += quantity;
        items.append(QJsonObject{
            {QStringLiteral("herb_id"), static_cast<double>(herbId)},
            {QStringLiteral("herb_name"), herb ? herb->value(u"name") : QJsonValue(QString())},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("unit"), QStringLiteral("g")},
            {QStringLiteral("unit_price"), price},
            {QStringLiteral("subtotal"), money::toYuan(money::toCents(price * quantity * doses))}});
    }
    const qint64 medicineCents = money::toCents(perDose * doses);
    const QString formKey = formKeyIn(body);
    const qint64 productionCents = money::toCents(productionFee(formKey, doses));
    const qint64 packagingCents = money::toCents(packagingFee(data.packagings, body));
    const qint64 shippingCents = money::toCents(shippingFee);
    const double total =
        money::toYuan(medicineCents + productionCents + packagingCents + shippingCents);
    return {
        {QStringLiteral("medicine_total"), money::toYuan(medicineCents)},
        {QStringLiteral("delivery_packaging_fee"), money::toYuan(packagingCents)},
        {QStringLiteral("processing_fee"), money::toYuan(productionCents + packagingCents)},
        {QStringLiteral("shipping_fee"), money::toYuan(shippingCents)},
        {QStringLiteral("total_amount"), total},
        {QStringLiteral("final_amount"), total},
        {QStringLiteral("items"), items},
        {QStringLiteral("processing_details"),
         processingDetails(formKey, asRecord(body.value(u"processing_params")), doses,
                           weightPerDose * doses, yuanText(productionCents))},
    };
}

} // namespace hc::demo
