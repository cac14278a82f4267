#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

// One herb line of a prescription, or one search hit.
struct MedicineItem {
    qint64 id = 0; // catalogue id at its pharmacy; 0 or less means not matched
    QString name;
    QString description;
    double price = 0; // per unit
    QString unit = QStringLiteral("g");
    QString category;
    double dosage = 0; // per dose, in unit
    QString pharmacyName;
    qint64 pharmacyId = 0;
    std::optional<QString> note; // special decoction instruction, trimmed and never blank

    static MedicineItem fromJson(const QJsonValue& value);

    friend bool operator==(const MedicineItem&, const MedicineItem&) = default;
};

QList<MedicineItem> readMedicineItems(const QJsonValue& list);
// A note kept only when it has content, trimmed.
std::optional<QString> cleanNote(const std::optional<QString>& note);

// Lines with the same id (above 0), else the same trimmed name, become one line with the dosages
// added; a line without either never merges. Groups keep the order of their first line.
QList<MedicineItem> mergeMedicineItems(const QList<MedicineItem>& items);

} // namespace hc
