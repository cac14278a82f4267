#pragma once

#include "core/result.h"
#include "prescription/medicine_item.h"
#include "prescription/patient_info.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

// One thing about the herb lines the doctor should look at before prescribing. Lines are named
// by their index in the list that was checked and by their bare herb name.
struct HerbSafetyFinding {
    enum class Kind {
        Incompatible, // two lines that must not be combined (相反, 相畏)
        OverDose,     // a line above its herb's range per dose
        Pregnancy,    // a line with a pregnancy caution, for a female patient only
        Unchecked,    // a line whose name cannot be read, so none of the checks could look at it
    };

    Kind kind = Kind::Incompatible;
    qsizetype line = -1;
    qsizetype otherLine = -1; // the second line of an incompatible pair
    QString herb;
    QString otherHerb;
    QString relation; // 相反 or 相畏; 禁用 or 慎用 for pregnancy
    double grams = 0; // an over-dose line's dosage per dose
    double minGrams = 0;
    double maxGrams = 0;
    QString toxicity; // 有大毒, 有毒, 有小毒 or empty
    QString source;   // where the entry comes from, as the doctor reads it; empty when unchecked

    // Incompatible pairs, over-doses and unchecked lines need the doctor's acknowledgement;
    // cautions do not.
    bool needsAcknowledgement() const { return kind != Kind::Pregnancy; }
    bool concerns(qsizetype index) const { return line == index || otherLine == index; }
    // The short text of the tag on the given line: "与甘草相反", "孕妇禁用", "超出常用量 1–3g",
    // "未能核对".
    QString tagText(qsizetype index) const;
    // The finding in one sentence, both lines named.
    QString summary() const;

    friend bool operator==(const HerbSafetyFinding&, const HerbSafetyFinding&) = default;
};

// "1–3g": a range in grams as the tags and the findings show it.
QString gramsRangeText(double minGrams, double maxGrams);

// The herbs with their names, pairing groups, pregnancy cautions and dose ranges, indexed by
// herb name key when loaded so a check costs a lookup per line. Every name of a herb gets all of
// that herb's checks. The data is resources/herb_safety.json.
class HerbSafetyTable {
public:
    // Fails with what is wrong, so a mistake in the data shows at once rather than as a silent gap.
    static Result<HerbSafetyTable> fromJson(const QByteArray& json);
    // The table shipped with the program, read on first use; empty (and warned) if it is broken.
    static const HerbSafetyTable& shipped();

    // Lines whose name cannot be read into a key first, then incompatible pairs, over-doses and
    // pregnancy cautions, each in line order. Pregnancy cautions only when the patient is known to
    // be female. A dosage that is not a positive weight is not judged.
    QList<HerbSafetyFinding> check(const QList<MedicineItem>& lines,
                                   const std::optional<PatientInfo>& patient) const;

    bool isEmpty() const { return m_index.isEmpty(); }

private:
    struct Rule {
        int first = 0; // group indexes
        int second = 0;
        QString relation;
        QString source;
    };
    struct DoseRange {
        double minGrams = 0;
        double maxGrams = 0;
        QString toxicity;
    };
    struct Herb {
        QList<int> groups;
        QString pregnancy; // 禁用, 慎用 or empty
        std::optional<DoseRange> dose;
        QString source; // of the pregnancy caution and the dose range
    };

    int m_groupCount = 0;
    QList<Rule> m_rules;
    QList<Herb> m_herbs;
    QHash<QString, int> m_index; // herb name key -> its herb

    friend class HerbSafetyTableReader;
};

// The shipped table's findings for the lines and the patient.
QList<HerbSafetyFinding> checkHerbSafety(const QList<MedicineItem>& lines,
                                         const std::optional<PatientInfo>& patient);

} // namespace hc
