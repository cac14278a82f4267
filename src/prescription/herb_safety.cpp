#include "prescription/herb_safety.h"

#include "core/coerce.h"
#include "prescription/dosage_form_catalogue.h"
#include "prescription/herb_matching.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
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

QString genderOfPatient(const std::optional<PatientInfo>& patient) {
    return patient ? genderForService(patient->gender) : QString();
}

QString graded(const QString& herb, const QString& toxicity) {
    return toxicity.isEmpty() ? herb : QStringLiteral("%1（%2）").arg(herb, toxicity);
}

// Decoction notes written straight after a name ("附子先煎").
const QStringList& trailingNotes() {
    static const QStringList notes{
        QStringLiteral("先煎"), QStringLiteral("后下"), QStringLiteral("包煎"),
        QStringLiteral("另煎"), QStringLiteral("烊化"), QStringLiteral("冲服"),
        QStringLiteral("兑服"), QStringLiteral("另包"), QStringLiteral("布包"),
        QStringLiteral("打碎"), QStringLiteral("捣碎"), QStringLiteral("研末"),
        QStringLiteral("久煎"), QStringLiteral("单煎"), QStringLiteral("另炖"),
        QStringLiteral("分冲"), QStringLiteral("吞服"), QStringLiteral("后入")};
    return notes;
}

// The name without an amount ("细辛3g") or a decoction note written after it.
QString withoutTrailingNotes(QString bare) {
    static const QRegularExpression amount(
        QStringLiteral(R"((?:\d+(?:\.\d+)?|\.\d+)(?:g|克|kg|千克|公斤|mg|毫克)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    for (bool changed = true; changed;) {
        changed = false;
        const QRegularExpressionMatch found = amount.match(bare);
        if (found.hasMatch() && found.capturedStart() > 0) {
            bare.truncate(found.capturedStart());
            changed = true;
        }
        for (const QString& note : trailingNotes()) {
            if (bare.size() > note.size() && bare.endsWith(note)) {
                bare.chop(note.size());
                changed = true;
            }
        }
    }
    return bare;
}

QString formName(const QString& dosageForm) {
    const DosageFormEntry* entry = findDosageForm(formKeyOf(dosageForm.trimmed()));
    return entry ? entry->name : dosageForm.trimmed();
}

} // namespace

bool isWholeCourseForm(const QString& dosageForm) {
    const QString key = formKeyOf(dosageForm.trimmed());
    if (key == u"paste" || key == u"powder" || key.startsWith(u"pill-"))
        return true;
    // A service form the catalogue does not know, by its name.
    return !findDosageForm(key) &&
           (key.contains(u'膏') || key.contains(u'丸') || key.contains(u'散'));
}

QString gramsRangeText(double minGrams, double maxGrams) {
    return gramsText(minGrams) + u'–' + gramsText(maxGrams) + u'g';
}

bool HerbSafetyFinding::needsAcknowledgement() const {
    return (kind != Kind::Pregnancy && kind != Kind::PregnancyUnchecked) || relation == u"禁用";
}

SafetySeverity HerbSafetyFinding::severity() const {
    switch (kind) {
    case Kind::Incompatible:
        return SafetySeverity::Forbidden;
    case Kind::OverDose:
        return SafetySeverity::Excess;
    case Kind::Pregnancy:
        return relation == u"禁用" ? SafetySeverity::Forbidden : SafetySeverity::Caution;
    case Kind::Unchecked:
    case Kind::RangeNotApplied:
    case Kind::PregnancyUnchecked:
        break;
    }
    return SafetySeverity::Unchecked;
}

QString HerbSafetyFinding::tagText(qsizetype index) const {
    switch (kind) {
    case Kind::Incompatible:
        return u'与' + (index == otherLine ? herb : otherHerb) + relation;
    case Kind::OverDose:
        return (addends.isEmpty() ? QStringLiteral("超出常用量 ")
                                  : QStringLiteral("合计超出常用量 ")) +
               gramsRangeText(minGrams, maxGrams);
    case Kind::Unchecked:
        return QStringLiteral("未能核对");
    case Kind::RangeNotApplied:
        return QStringLiteral("用量未核对");
    case Kind::PregnancyUnchecked:
        return QStringLiteral("孕妇%1·未核对").arg(relation);
    case Kind::Pregnancy:
        break;
    }
    return QStringLiteral("孕妇") + relation;
}

QString HerbSafetyFinding::summary() const {
    switch (kind) {
    case Kind::Incompatible:
        return herb + u'与' + otherHerb + relation;
    case Kind::OverDose:
        if (!addends.isEmpty())
            return QStringLiteral("%1每剂合计 %2g（%3），超出常用量 %4")
                .arg(graded(herb, toxicity), gramsText(grams), addends,
                     gramsRangeText(minGrams, maxGrams));
        return QStringLiteral("%1每剂 %2g，超出常用量 %3")
            .arg(graded(herb, toxicity), gramsText(grams), gramsRangeText(minGrams, maxGrams));
    case Kind::Unchecked: {
        const QString named = herb.trimmed().isEmpty() ? QStringLiteral("未命名药材")
                                                       : QStringLiteral("「%1」").arg(herb);
        if (processing)
            return named + QStringLiteral("：用药安全表未收载此炮制品，未做用量与孕妇用药核对");
        return named + QStringLiteral("：药名无法识别，未做配伍、用量与孕妇用药核对");
    }
    case Kind::RangeNotApplied:
        return QStringLiteral("%1：%2的用量按全疗程开具，每剂常用量 %3 不适用，用量未核对")
            .arg(graded(herb, toxicity), form, gramsRangeText(minGrams, maxGrams));
    case Kind::PregnancyUnchecked:
        return herb + QStringLiteral("：孕妇%1；患者性别未知，未核对").arg(relation);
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

std::optional<std::pair<int, QString>> HerbSafetyTable::lookUp(const QString& bare) const {
    const auto found = m_index.constFind(bare);
    if (found != m_index.constEnd())
        return std::pair(found.value(), bare);
    // "党参片": the slices of a herb the table names without the 片.
    if (bare.size() > 2 && bare.endsWith(u'片')) {
        const QString herb = bare.chopped(1);
        const auto sliced = m_index.constFind(herb);
        if (sliced != m_index.constEnd())
            return std::pair(sliced.value(), herb);
    }
    return std::nullopt;
}

HerbSafetyTable::Reading HerbSafetyTable::read(const QString& written) const {
    using Outcome = Reading::Outcome;
    const auto parts = herbNameParts(written, true);
    const QString bare = parts ? withoutTrailingNotes(parts->bare) : QString();
    if (bare.isEmpty())
        return {Outcome::Unreadable, -1, written.trimmed()};
    const auto plain = lookUp(bare);
    if (parts->processing.isEmpty())
        return plain ? Reading{Outcome::Known, plain->first, plain->second} : Reading{};
    if (parts->processing.size() == 1) {
        // "草乌（制）" is 制草乌, "大黄（炭）" is 大黄炭; a word the name already carries adds
        // nothing. "醋制" and "酒炙" name the 醋 and 酒 forms.
        QString word = parts->processing.first();
        QStringList spellings;
        for (; !word.isEmpty(); word.chop(1)) {
            if (bare.startsWith(word) || bare.endsWith(word))
                spellings << bare;
            else
                spellings << word + bare << bare + word;
            if (!word.endsWith(u'制') && !word.endsWith(u'炙'))
                break;
        }
        for (const QString& spelling : std::as_const(spellings)) {
            const auto found = lookUp(spelling);
            if (found)
                return {Outcome::Known, found->first, found->second};
        }
    }
    // Another product than the plain herb, which the table does not know: its pairs still hold.
    if (plain)
        return {Outcome::UnknownProcessing, plain->first, written.trimmed()};
    return {};
}

QList<HerbSafetyFinding> HerbSafetyTable::check(const QList<MedicineItem>& lines,
                                                const std::optional<PatientInfo>& patient,
                                                const QString& dosageForm) const {
    using Kind = HerbSafetyFinding::Kind;
    QList<HerbSafetyFinding> unchecked;
    QList<HerbSafetyFinding> pairs;
    QList<HerbSafetyFinding> doses;
    QList<HerbSafetyFinding> cautions;
    if (m_index.isEmpty())
        return pairs;
    const QString gender = genderOfPatient(patient);
    const bool wholeCourse = isWholeCourseForm(dosageForm);
    QVarLengthArray<QString, 32> names(lines.size());
    QVarLengthArray<QVarLengthArray<qsizetype, 4>, 48> members(m_groupCount);
    QList<HerbSafetyFinding> dosed; // per herb with a range, in the order of its first line
    QHash<int, qsizetype> dosedAt;  // herb -> its entry in dosed

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const MedicineItem& item = lines.at(i);
        const Reading reading = read(item.name);
        if (reading.outcome == Reading::Outcome::Unreadable ||
            reading.outcome == Reading::Outcome::UnknownProcessing) {
            HerbSafetyFinding finding;
            finding.kind = Kind::Unchecked;
            finding.line = i;
            finding.herb = reading.name;
            finding.processing = reading.outcome == Reading::Outcome::UnknownProcessing;
            unchecked.append(finding);
        }
        if (reading.herb < 0)
            continue;
        const Herb& herb = m_herbs.at(reading.herb);
        names[i] = reading.name;
        for (int group : herb.groups)
            members[group].append(i);
        if (reading.outcome != Reading::Outcome::Known)
            continue;
        if (herb.dose) {
            if (!dosedAt.contains(reading.herb)) {
                dosedAt.insert(reading.herb, dosed.size());
                HerbSafetyFinding& finding = dosed.emplace_back();
                finding.kind = wholeCourse ? Kind::RangeNotApplied : Kind::OverDose;
                finding.line = i;
                finding.herb = reading.name;
                finding.minGrams = herb.dose->minGrams;
                finding.maxGrams = herb.dose->maxGrams;
                finding.toxicity = herb.dose->toxicity;
                finding.form = wholeCourse ? formName(dosageForm) : QString();
                finding.source = herb.source;
            }
            HerbSafetyFinding& finding = dosed[dosedAt.value(reading.herb)];
            const QString unit = item.unit.trimmed().isEmpty() ? QStringLiteral("g") : item.unit;
            const auto grams = convertDosage(item.dosage, unit, QStringLiteral("g"));
            if (grams || wholeCourse) {
                finding.herbLines.append(i);
                finding.grams += grams.value_or(0);
                finding.addends += (finding.addends.isEmpty() ? QString() : QStringLiteral(" + ")) +
                                   reading.name + u' ' + gramsText(grams.value_or(0)) + u'g';
            }
        }
        if (herb.pregnancy.isEmpty() || gender == u"male")
            continue;
        HerbSafetyFinding finding;
        finding.kind = gender == u"female" ? Kind::Pregnancy : Kind::PregnancyUnchecked;
        finding.line = i;
        finding.herb = reading.name;
        finding.relation = herb.pregnancy;
        finding.source = herb.source;
        cautions.append(finding);
    }

    for (HerbSafetyFinding& finding : dosed) {
        if (finding.herbLines.isEmpty())
            continue;
        if (finding.kind == Kind::OverDose) {
            // Converted figures are rounded to 12 digits; only a real excess counts.
            if (!(finding.grams > finding.maxGrams * (1 + 1e-9)))
                continue;
            finding.line = finding.herbLines.first();
        }
        if (finding.kind == Kind::RangeNotApplied || finding.herbLines.size() == 1)
            finding.addends.clear();
        doses.append(std::move(finding));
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
                finding.kind = Kind::Incompatible;
                finding.line = first;
                finding.otherLine = second;
                finding.herb = names[first];
                finding.otherHerb = names[second];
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
                                         const std::optional<PatientInfo>& patient,
                                         const QString& dosageForm) {
    return HerbSafetyTable::shipped().check(lines, patient, dosageForm);
}

} // namespace hc
