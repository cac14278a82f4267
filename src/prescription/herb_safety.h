#pragma once

#include "core/result.h"
#include "prescription/herb_safety_look.h"
#include "prescription/medicine_item.h"
#include "prescription/patient_info.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace hc {

// One thing about the herb lines the doctor should look at before prescribing. Lines are named
// by their index in the list that was checked and by the name the checks read them as.
struct HerbSafetyFinding {
    enum class Kind {
        Incompatible,       // two lines that must not be combined (相反, 相畏)
        OverDose,           // a herb above its range per dose, its lines added up
        Pregnancy,          // a line with a pregnancy caution, for a female patient
        Unchecked,          // a line none or part of the checks could read (see `processing`)
        RangeNotApplied,    // a herb with a range per dose in a form dosed for the whole course
        PregnancyUnchecked, // a line with a pregnancy caution while the patient's gender is unknown
    };

    Kind kind = Kind::Incompatible;
    qsizetype line = -1;
    qsizetype otherLine = -1;   // the second line of an incompatible pair
    QList<qsizetype> herbLines; // every line of an over-dose's or a range's herb
    QString herb;
    QString otherHerb;
    QString relation; // 相反 or 相畏; 禁用 or 慎用 for pregnancy
    double grams = 0; // an over-dose's dosage per dose, all its lines together
    QString addends;  // "附子 10g + 黑顺片 10g" when several lines were added up
    double minGrams = 0;
    double maxGrams = 0;
    QString toxicity;        // 有大毒, 有毒, 有小毒 or empty
    QString form;            // the whole-course form a range was not applied to
    bool processing = false; // unchecked: a processing word the table does not know
    QString source; // where the entry comes from, as the doctor reads it; empty when unchecked

    // Everything but a pregnancy 慎用 needs the doctor's acknowledgement before submitting.
    bool needsAcknowledgement() const;
    SafetySeverity severity() const;
    bool concerns(qsizetype index) const {
        return line == index || otherLine == index || herbLines.contains(index);
    }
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

    // Lines that cannot be read first, then incompatible pairs, doses and pregnancy cautions,
    // each in line order. A name is read with its bracketed processing word ("草乌（制）" is
    // 制草乌), without its remarks, amount or trailing decoction note, and a "片" of a slice.
    // Doses are added up per herb; a dosage that is not a positive weight is not judged. For a
    // form dosed for the whole course (`dosageForm`, a catalogue key or a form's name) the range
    // per dose is not applied and the finding says so. Pregnancy cautions are findings for a
    // female patient, and named as not checked when the gender is unknown.
    QList<HerbSafetyFinding> check(const QList<MedicineItem>& lines,
                                   const std::optional<PatientInfo>& patient,
                                   const QString& dosageForm = QString()) const;

    bool isEmpty() const { return m_index.isEmpty(); }

private:
    struct Reading {
        enum class Outcome { Known, Unknown, Unreadable, UnknownProcessing };
        Outcome outcome = Outcome::Unknown;
        int herb = -1; // known: the herb; unknown processing: the herb without its word
        QString name;  // the table's name the checks read
    };
    Reading read(const QString& written) const;
    std::optional<std::pair<int, QString>> lookUp(const QString& bare) const;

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
                                         const std::optional<PatientInfo>& patient,
                                         const QString& dosageForm = QString());

// Whether a dosage form (catalogue key or name) is dosed for the whole course: 膏方, 丸, 散.
bool isWholeCourseForm(const QString& dosageForm);

} // namespace hc
