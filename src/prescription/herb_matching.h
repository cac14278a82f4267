#pragma once

#include "prescription/medicine_item.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Strict herb matching: a herb is taken over only when exactly one catalogue entry carries its
// normalised name (or the expected id) and its unit converts exactly.
namespace hc {

// NFKC, every bracketed remark removed from the inside out, white space removed. An unbalanced
// bracket makes the name unusable: the key is then the empty text.
QString herbNameKey(const QString& name);

// The one catalogue entry (id above 0) whose name keys like the given name: the one with the
// preferred id, else the first when all carry the same id; none when the ids differ.
std::optional<MedicineItem> findUniqueHerbMatch(const QString& name,
                                                const QList<MedicineItem>& candidates,
                                                std::optional<qint64> preferredId = std::nullopt);

// Factor in grams per weight unit, keyed by the trimmed lower-case unit.
const QHash<QString, double>& weightUnits();

// The value in the other unit, rounded to 12 significant digits; none when the value is not above
// 0, a unit is empty, or the units are not both weights (a unit always converts to itself).
std::optional<double> convertDosage(double value, const QString& fromUnit, const QString& toUnit);

} // namespace hc
