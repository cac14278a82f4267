#pragma once

#include "prescription/medicine_item.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Strict herb matching: a herb is taken over only when exactly one catalogue entry carries its
// normalised name (or the expected id) and its unit converts exactly.
namespace hc {

// NFKC, every bracketed remark removed from the inside out, white space removed. An unbalanced
// bracket makes the name unusable: the key is then the empty text.
QString herbNameKey(const QString& name);

// A name read apart: NFKC, blanks removed, the text outside brackets and the processing words
// found in its bracketed groups ("制" of "草乌（制）"). Groups without a processing word are
// remarks ("打碎", "先煎") and say nothing about which product is meant. With `squareBrackets`,
// 【】 and [] count as brackets too. None when a bracket is unbalanced or nothing is left.
struct HerbNameParts {
    QString bare;
    QStringList processing;
};
std::optional<HerbNameParts> herbNameParts(const QString& name, bool squareBrackets = false);

// The name with blanks removed, NFKC applied and every bracket written "(" / ")", so two spellings
// of one full name compare equal.
QString herbFullName(const QString& name);

// The one catalogue entry (id above 0) for the given name. Entries with the very same full name
// come first; only when there are none, entries whose name differs in blanks, width or bracketed
// remarks count, never one with another processing word ("半夏(法)" is not "半夏"). Among them
// the one with the preferred id, else the first when all carry the same id; none when the ids
// differ.
std::optional<MedicineItem> findUniqueHerbMatch(const QString& name,
                                                const QList<MedicineItem>& candidates,
                                                std::optional<qint64> preferredId = std::nullopt);

// Factor in grams per weight unit, keyed by the trimmed lower-case unit.
const QHash<QString, double>& weightUnits();

// The value in the other unit, rounded to 12 significant digits; none when the value is not above
// 0, a unit is empty, or the units are not both weights (a unit always converts to itself).
std::optional<double> convertDosage(double value, const QString& fromUnit, const QString& toUnit);

} // namespace hc
