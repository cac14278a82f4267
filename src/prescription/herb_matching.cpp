#include "prescription/herb_matching.h"

#include <QVarLengthArray>

#include <algorithm>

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

QString normalizedName(const QString& name) {
    return needsNormalizing(name) ? name.normalized(QString::NormalizationForm_KC) : name;
}

// A bracketed group naming how the herb was processed (炒, 制, 法, 蜜炙, 醋, 炭 …) rather than how
// it is to be handled (打碎, 先煎, 去皮 …).
bool isProcessingWord(const QString& group) {
    static const QString marks =
        QStringLiteral("制生炒炙法姜清醋酒蜜麸盐煅烫焦炭霜燀熟煨炮蒸煮淬飞炼焙");
    return std::any_of(group.cbegin(), group.cend(), [](QChar c) { return marks.contains(c); });
}

const MedicineItem* uniqueAmong(const QList<const MedicineItem*>& found,
                                std::optional<qint64> preferredId) {
    for (const MedicineItem* candidate : found)
        if (preferredId && candidate->id == *preferredId)
            return candidate;
    for (const MedicineItem* candidate : found)
        if (candidate->id != found.first()->id)
            return nullptr;
    return found.isEmpty() ? nullptr : found.first();
}

double roundSignificant(double value) {
    return QString::number(value, 'g', 12).toDouble();
}

} // namespace

QString herbNameKey(const QString& name) {
    const QString normalized = normalizedName(name);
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

std::optional<HerbNameParts> herbNameParts(const QString& name, bool squareBrackets) {
    HerbNameParts parts;
    QStringList open; // the text of every group still open, innermost last
    for (QChar c : normalizedName(name)) {
        if (c.isSpace())
            continue;
        if (isOpening(c) || (squareBrackets && (c == u'【' || c == u'['))) {
            open.append(QString());
        } else if (isClosing(c) || (squareBrackets && (c == u'】' || c == u']'))) {
            if (open.isEmpty())
                return std::nullopt;
            const QString group = open.takeLast();
            if (isProcessingWord(group))
                parts.processing.append(group);
        } else if (open.isEmpty()) {
            parts.bare.append(c);
        } else {
            open.last().append(c);
        }
    }
    if (!open.isEmpty() || parts.bare.isEmpty())
        return std::nullopt;
    return parts;
}

QString herbFullName(const QString& name) {
    QString full;
    for (QChar c : normalizedName(name)) {
        if (c.isSpace())
            continue;
        full.append(isOpening(c) ? QChar(u'(') : isClosing(c) ? QChar(u')') : c);
    }
    return full;
}

std::optional<MedicineItem> findUniqueHerbMatch(const QString& name,
                                                const QList<MedicineItem>& candidates,
                                                std::optional<qint64> preferredId) {
    const QString key = herbNameKey(name);
    if (key.isEmpty())
        return std::nullopt;
    const QString full = herbFullName(name);
    const auto parts = herbNameParts(name);
    QList<const MedicineItem*> same;
    QList<const MedicineItem*> alike;
    for (const MedicineItem& candidate : candidates) {
        if (candidate.id <= 0 || herbNameKey(candidate.name) != key)
            continue;
        if (herbFullName(candidate.name) == full) {
            same.append(&candidate);
            continue;
        }
        const auto candidateParts = herbNameParts(candidate.name);
        if (parts && candidateParts && candidateParts->processing == parts->processing)
            alike.append(&candidate);
    }
    const MedicineItem* match = uniqueAmong(same.isEmpty() ? alike : same, preferredId);
    return match ? std::optional<MedicineItem>(*match) : std::nullopt;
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
