#include "prescription/herb_matching.h"

#include <QVarLengthArray>

#include <cmath>

namespace hc {

namespace {

bool isOpening(QChar c) {
    return c == u'(' || c == u'（';
}

bool isClosing(QChar c) {
    return c == u')' || c == u'）';
}

QString normalizedUnit(const QString& unit) {
    return unit.trimmed().toLower();
}

// ASCII, the common ideographs, full-width brackets and the ideographic space: NFKC leaves the
// first two unchanged and the key treats the others like their plain forms, so such names (nearly
// every herb name) skip the costly normalisation.
bool needsNormalizing(const QString& name) {
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool stable =
            u < 0x80 || (u >= 0x4E00 && u <= 0x9FFF) || u == u'（' || u == u'）' || u == 0x3000;
        if (!stable)
            return true;
    }
    return false;
}

double roundSignificant(double value) {
    return QString::number(value, 'g', 12).toDouble();
}

} // namespace

QString herbNameKey(const QString& name) {
    const QString normalized =
        needsNormalizing(name) ? name.normalized(QString::NormalizationForm_KC) : name;
    // Removing innermost groups until nothing changes is the same as dropping every balanced
    // group in one pass with a stack of where each open group began.
    QString key;
    key.reserve(normalized.size());
    QVarLengthArray<qsizetype, 8> openedAt;
    for (QChar c : normalized) {
        if (isOpening(c)) {
            openedAt.append(key.size());
        } else if (isClosing(c)) {
            if (openedAt.isEmpty())
                return QString();
            key.truncate(openedAt.back());
            openedAt.pop_back();
        } else if (!c.isSpace()) {
            key.append(c);
        }
    }
    return openedAt.isEmpty() ? key : QString();
}

std::optional<MedicineItem> findUniqueHerbMatch(const QString& name,
                                                const QList<MedicineItem>& candidates,
                                                std::optional<qint64> preferredId) {
    const QString key = herbNameKey(name);
    if (key.isEmpty())
        return std::nullopt;
    const MedicineItem* first = nullptr;
    bool oneId = true;
    for (const MedicineItem& candidate : candidates) {
        if (candidate.id <= 0 || herbNameKey(candidate.name) != key)
            continue;
        if (preferredId && candidate.id == *preferredId)
            return candidate;
        if (!first)
            first = &candidate;
        else if (candidate.id != first->id)
            oneId = false;
    }
    if (first && oneId)
        return *first;
    return std::nullopt;
}

const QHash<QString, double>& weightUnits() {
    static const QHash<QString, double> units{
        {QStringLiteral("g"), 1},        {QStringLiteral("克"), 1},
        {QStringLiteral("kg"), 1000},    {QStringLiteral("千克"), 1000},
        {QStringLiteral("公斤"), 1000},  {QStringLiteral("mg"), 0.001},
        {QStringLiteral("毫克"), 0.001},
    };
    return units;
}

std::optional<double> convertDosage(double value, const QString& fromUnit, const QString& toUnit) {
    if (!std::isfinite(value) || value <= 0)
        return std::nullopt;
    const QString from = normalizedUnit(fromUnit);
    const QString to = normalizedUnit(toUnit);
    if (from.isEmpty() || to.isEmpty())
        return std::nullopt;
    if (from == to)
        return value;
    const auto fromFactor = weightUnits().constFind(from);
    const auto toFactor = weightUnits().constFind(to);
    if (fromFactor == weightUnits().constEnd() || toFactor == weightUnits().constEnd())
        return std::nullopt;
    const double converted = roundSignificant(value * *fromFactor / *toFactor);
    if (!std::isfinite(converted) || converted <= 0)
        return std::nullopt;
    return converted;
}

} // namespace hc
