#pragma once

#include "prescription/medicine_item.h"
#include "prescription/outcome.h"
#include "prescription/prescription_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

// Where herbs are looked up: an exact search of one pharmacy's catalogue by a name key.
class HerbCatalogue {
public:
    virtual ~HerbCatalogue() = default;
    virtual QCoro::Task<Outcome<QList<MedicineItem>>> searchExact(QString key,
                                                                  qint64 pharmacyId) = 0;
};

// A herb of a template, matched preferably to the catalogue id it was saved with.
struct TemplateHerb {
    QString name;
    double dosage = 0;
    QString unit = QStringLiteral("g");
    std::optional<QString> note;
    std::optional<qint64> matchedId;
};

struct RecognitionMatch {
    QList<MedicineItem> matched;
    QList<PendingMedicine> pending;
};

// Each operation looks herbs up one after the other and changes no state; the caller decides.

// Every line re-matched at another pharmacy, or the first line that cannot be matched exactly.
// A line whose dosage is still 0 is matched by name and keeps 0.
QCoro::Task<Outcome<QList<MedicineItem>>>
updateMedicinesPrices(HerbCatalogue& catalogue, QList<MedicineItem> lines, qint64 pharmacyId);
// Recognised herbs split into matched lines and pending entries with a reason each.
QCoro::Task<Outcome<RecognitionMatch>>
matchRecognizedHerbs(HerbCatalogue& catalogue, QList<RecognizedMedicine> herbs, qint64 pharmacyId);
// All template herbs matched, or one failure listing every problem.
QCoro::Task<Outcome<QList<MedicineItem>>>
matchTemplateHerbs(HerbCatalogue& catalogue, QList<TemplateHerb> herbs, qint64 pharmacyId);

} // namespace hc
