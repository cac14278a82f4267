#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hc::demo {

// The sample pharmacies, herbs, dosage forms, packagings and clinic, read once from the compiled-in
// sample file.
struct DemoPrescriptionData {
    DemoPrescriptionData();

    QJsonArray pharmacies;
    QJsonArray herbs;
    QJsonArray dosageForms;
    QJsonArray packagings;
    QJsonObject clinic;

    std::optional<QJsonObject> herb(qint64 id) const;
    std::optional<QJsonObject> pharmacy(qint64 id) const;
};

// The demo's own price of a draft: unit prices from the sample herbs (0.1 for an unknown herb),
// a production fee by dosage form, the chosen packaging's fee and a fixed shipping fee.
QJsonObject priceDemoPrescription(const DemoPrescriptionData& data, const QJsonObject& body);

} // namespace hc::demo
