#include "prescription/herb_safety.h"

#include "core/coerce.h"
#include "prescription/herb_matching.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace hc {

namespace {

const QString tablePath = QStringLiteral(":/herb_safety.json");

// Small weights (0.015g) keep their digits; whole grams show none.
QString gramsText(double grams) {
    return QString::number(grams, 'g', 6);
}

bool isFemale(const std::optional<PatientInfo>& patient) {
    return patient && genderForService(patient->gender) == u"female";
}

} // namespace

QString gramsRangeText(double minGrams, double maxGrams) {
    return gramsText(minGrams) + u'–' + gramsText(maxGrams) + u'g';
}

QString HerbSafetyFinding::tagText(qsizetype index) const {
    switch (kind) {
    case Kind::Incompatible:
        return u'与' + (index == otherLine ? herb : otherHerb) + relation;
    case Kind::OverDose:
        return QStringLiteral("超出常用量 ") + gramsRangeText(minGrams, maxGrams);
    case Kind::Unchecked:
        return QStringLiteral("未能核对");
    case Kind::Pregnancy:
        break;
    }
    return QStringLiteral("孕妇") + relation;
}

QString HerbSafetyFinding::summary() const {
    switch (kind) {
    case Kind::Incompatible:
        return herb + u'与' + otherHerb + relation;
    case Kind::OverDose: {
        const QString graded =
            toxicity.isEmpty() ? herb : QStringLiteral("%1（%2）").arg(herb, toxicity);
        return QStringLiteral("%1每剂 %2g，超出常用量 %3")
            .arg(graded, gramsText(grams), gramsRangeText(minGrams, maxGrams));
    }
    case Kind::Unchecked: {
        const QString named = herb.trimmed().isEmpty() ? QStringLiteral("未命名药材")
                                                       : QStringLiteral("「%1」").arg(herb);
        return named + QStringLiteral("：药名无法识别，未做配伍、用量与孕妇用药核对");
    }
    case Kind::Pregnancy:
        break;
    }
    return herb + QStringLiteral("：孕妇") + relation;
}

// Reads the JSON into a table, refusing anything it cannot read exactly.
class HerbSafetyTableReader {
public:
    Result<HerbSafetyTable> read(const QByteArray& json) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            return Result<HerbSafetyTable>::fail(QStringLiteral("not a JSON object: ") +
                                                 parseError.errorString());
        const QJsonObject root = document.object();
        const bool read = readSources(asRecord(root.value(u"sources"))) &&
                          readHerbs(asList(root.value(u"herbs"))) &&
                          readRules(asList(root.value(u"incompatible"))) && everyGroupPaired();
        if (!read)
            return Result<HerbSafetyTable>::fail(m_error);
        return Result<HerbSafetyTable>::ok(std::move(m_table));
    }

private:
    bool refuse(const QString& error) {
        m_error = error;
        return false;
    }

    bool readSources(const QJsonObject& sources) {
        for (auto it = sources.begin(); it != sources.end(); ++it) {
            const QString text = toText(it.value()).trimmed();
            if (text.isEmpty())
                return refuse(QStringLiteral("source without text: ") + it.key());
            m_sources.insert(it.key(), text);
        }
        return true;
    }

    // The sources of an entry as one text; none when an id is unknown or none is given.
    std::optional<QString> sourceText(const QJsonValue& ids, const QString& entry) {
        QStringList texts;
        for (const QJsonValue& id : asList(ids)) {
            const auto found = m_sources.constFind(toText(id));
            if (found == m_sources.constEnd()) {
                refuse(QStringLiteral("unknown source in ") + entry);
                return std::nullopt;
            }
            texts.append(found.value());
        }
        if (texts.isEmpty()) {
            refuse(QStringLiteral("no source for ") + entry);
            return std::nullopt;
        }
        return texts.join(QStringLiteral("；"));
    }

    // Every name's key, or none when a name is unusable or the list is empty.
    std::optional<QStringList> keysOf(const QJsonValue& names, const QString& entry) {
        QStringList keys;
        for (const QJsonValue& name : asList(names)) {
            const QString key = herbNameKey(toText(name));
            if (key.isEmpty()) {
                refuse(QStringLiteral("unusable name in ") + entry);
                return std::nullopt;
            }
            keys.append(key);
        }
        if (keys.isEmpty()) {
            refuse(QStringLiteral("no names in ") + entry);
            return std::nullopt;
        }
        return keys;
    }

    std::optional<HerbSafetyTable::DoseRange> doseOf(const QJsonObject& dose,
                                                     const QString& entry) {
        static const QSet<QString> grades{QStringLiteral("有大毒"), QStringLiteral("有毒"),
                                          QStringLiteral("有小毒")};
        const auto minGrams = toNumberOrNull(dose.value(u"min"));
        const auto maxGrams = toNumberOrNull(dose.value(u"max"));
        if (!minGrams || !maxGrams || !(*minGrams > 0) || !(*maxGrams >= *minGrams)) {
            refuse(entry + QStringLiteral(": dose needs 0 < min <= max"));
            return std::nullopt;
        }
        const QString toxicity = toText(dose.value(u"toxicity"));
        if (!toxicity.isEmpty() && !grades.contains(toxicity)) {
            refuse(entry + QStringLiteral(": unknown toxicity ") + toxicity);
            return std::nullopt;
        }
        return HerbSafetyTable::DoseRange{*minGrams, *maxGrams, toxicity};
    }

    bool readHerbs(const QJsonArray& herbs) {
        if (herbs.isEmpty())
            return refuse(QStringLiteral("no herbs"));
        for (const QJsonValue& value : herbs) {
            const QJsonObject entry = asRecord(value);
            const QString named = QStringLiteral("herb %1 (%2)")
                                      .arg(m_table.m_herbs.size())
                                      .arg(toText(asList(entry.value(u"names")).at(0)));
            const auto keys = keysOf(entry.value(u"names"), named);
            if (!keys)
                return false;
            HerbSafetyTable::Herb herb;
            for (const QJsonValue& id : asList(entry.value(u"groups"))) {
                const QString group = toText(id).trimmed();
                if (group.isEmpty())
                    return refuse(named + QStringLiteral(": unnamed group"));
                auto found = m_groups.constFind(group);
                if (found == m_groups.constEnd())
                    found = m_groups.insert(group, m_table.m_groupCount++);
                if (!herb.groups.contains(found.value()))
                    herb.groups.append(found.value());
            }
            herb.pregnancy = toText(entry.value(u"pregnancy"));
            if (entry.contains(u"pregnancy") && herb.pregnancy != u"禁用" &&
                herb.pregnancy != u"慎用")
                return refuse(named + QStringLiteral(": pregnancy must be 禁用 or 慎用"));
            if (entry.contains(u"dose")) {
                herb.dose = doseOf(asRecord(entry.value(u"dose")), named);
                if (!herb.dose)
                    return false;
            }
            if (!herb.pregnancy.isEmpty() || herb.dose) {
                const auto source = sourceText(entry.value(u"sources"), named);
                if (!source)
                    return false;
                herb.source = *source;
            } else if (herb.groups.isEmpty()) {
                return refuse(named + QStringLiteral(" has no check"));
            }
            const int index = int(m_table.m_herbs.size());
            m_table.m_herbs.append(herb);
            for (const QString& key : *keys) {
                const auto known = m_table.m_index.constFind(key);
                if (known != m_table.m_index.constEnd() && known.value() != index)
                    return refuse(QStringLiteral("%1 is a name of two herbs").arg(key));
                m_table.m_index.insert(key, index);
            }
        }
        return true;
    }

    bool readRules(const QJsonArray& rules) {
        for (const QJsonValue& value : rules) {
            const QJsonObject rule = asRecord(value);
            const QJsonArray between = asList(rule.value(u"between"));
            const QString named =
                QStringLiteral("incompatible rule %1").arg(m_table.m_rules.size());
            const QString first = toText(between.at(0));
            const QString second = toText(between.at(1));
            if (between.size() != 2 || !m_groups.contains(first) || !m_groups.contains(second) ||
                first == second)
                return refuse(named + QStringLiteral(" needs two groups that herbs name"));
            const QString relation = toText(rule.value(u"relation")).trimmed();
            if (relation.isEmpty())
                return refuse(named + QStringLiteral(" has no relation"));
            const auto source = sourceText(rule.value(u"sources"), named);
            if (!source)
                return false;
            m_paired.insert(first);
            m_paired.insert(second);
            m_table.m_rules.append(
                {m_groups.value(first), m_groups.value(second), relation, *source});
        }
        return true;
    }

    // A group no pair names is a misspelt one: its herbs would go unpaired without a sound.
    bool everyGroupPaired() {
        for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
            if (!m_paired.contains(it.key()))
                return refuse(QStringLiteral("group %1 is in no pair").arg(it.key()));
        }
        return true;
    }

    HerbSafetyTable m_table;
    QHash<QString, QString> m_sources;
    QHash<QString, int> m_groups;
    QSet<QString> m_paired;
    QString m_error;
};

Result<HerbSafetyTable> HerbSafetyTable::fromJson(const QByteArray& json) {
    return HerbSafetyTableReader().read(json);
}

const HerbSafetyTable& HerbSafetyTable::shipped() {
    static const HerbSafetyTable table = [] {
        QFile file(tablePath);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("Herb safety table missing: %s", qPrintable(tablePath));
            return HerbSafetyTable();
        }
        Result<HerbSafetyTable> read = fromJson(file.readAll());
        if (!read) {
            qWarning("Herb safety table unusable: %s", qPrintable(read.error()));
            return HerbSafetyTable();
        }
        return std::move(read.value());
    }();
    return table;
}

QList<HerbSafetyFinding> HerbSafetyTable::check(const QList<MedicineItem>& lines,
                                                const std::optional<PatientInfo>& patient) const {
    QList<HerbSafetyFinding> unchecked;
    QList<HerbSafetyFinding> pairs;
    QList<HerbSafetyFinding> doses;
    QList<HerbSafetyFinding> cautions;
    if (m_index.isEmpty())
        return pairs;
    const bool female = isFemale(patient);
    QVarLengthArray<QString, 32> keys(lines.size());
    QVarLengthArray<QVarLengthArray<qsizetype, 4>, 48> members(m_groupCount);

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const MedicineItem& item = lines.at(i);
        keys[i] = herbNameKey(item.name);
        if (keys[i].isEmpty()) {
            HerbSafetyFinding finding;
            finding.kind = HerbSafetyFinding::Kind::Unchecked;
            finding.line = i;
            finding.herb = item.name.trimmed();
            unchecked.append(finding);
            continue;
        }
        const auto found = m_index.constFind(keys[i]);
        if (found == m_index.constEnd())
            continue;
        const Herb& herb = m_herbs.at(found.value());
        for (int group : herb.groups)
            members[group].append(i);
        if (herb.dose) {
            const DoseRange& range = *herb.dose;
            const QString unit = item.unit.trimmed().isEmpty() ? QStringLiteral("g") : item.unit;
            const auto grams = convertDosage(item.dosage, unit, QStringLiteral("g"));
            // Converted figures are rounded to 12 digits; only a real excess counts.
            if (grams && *grams > range.maxGrams * (1 + 1e-9)) {
                HerbSafetyFinding finding;
                finding.kind = HerbSafetyFinding::Kind::OverDose;
                finding.line = i;
                finding.herb = keys[i];
                finding.grams = *grams;
                finding.minGrams = range.minGrams;
                finding.maxGrams = range.maxGrams;
                finding.toxicity = range.toxicity;
                finding.source = herb.source;
                doses.append(finding);
            }
        }
        if (female && !herb.pregnancy.isEmpty()) {
            HerbSafetyFinding finding;
            finding.kind = HerbSafetyFinding::Kind::Pregnancy;
            finding.line = i;
            finding.herb = keys[i];
            finding.relation = herb.pregnancy;
            finding.source = herb.source;
            cautions.append(finding);
        }
    }

    for (const Rule& rule : m_rules) {
        for (qsizetype a : members[rule.first]) {
            for (qsizetype b : members[rule.second]) {
                const qsizetype first = std::min(a, b);
                const qsizetype second = std::max(a, b);
                const bool known = std::any_of(pairs.cbegin(), pairs.cend(), [&](const auto& f) {
                    return f.line == first && f.otherLine == second;
                });
                if (a == b || known)
                    continue;
                HerbSafetyFinding finding;
                finding.kind = HerbSafetyFinding::Kind::Incompatible;
                finding.line = first;
                finding.otherLine = second;
                finding.herb = keys[first];
                finding.otherHerb = keys[second];
                finding.relation = rule.relation;
                finding.source = rule.source;
                pairs.append(finding);
            }
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) {
        return std::pair(x.line, x.otherLine) < std::pair(y.line, y.otherLine);
    });
    unchecked.append(pairs);
    unchecked.append(doses);
    unchecked.append(cautions);
    return unchecked;
}

QList<HerbSafetyFinding> checkHerbSafety(const QList<MedicineItem>& lines,
                                         const std::optional<PatientInfo>& patient) {
    return HerbSafetyTable::shipped().check(lines, patient);
}

} // namespace hc
