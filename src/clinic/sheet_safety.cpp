#include "clinic/sheet_safety.h"

#include "prescription/herb_safety.h"

#include <algorithm>

namespace hc {

QList<SheetSafetyLine> sheetSafetyLines(const OrderDetail& order) {
    QList<OrderItem> items = order.items;
    std::stable_sort(items.begin(), items.end(), [](const OrderItem& a, const OrderItem& b) {
        return a.sortOrder < b.sortOrder;
    });
    QList<MedicineItem> lines;
    for (const OrderItem& item : items) {
        MedicineItem line;
        line.name = item.medicineName;
        line.dosage = item.dosage;
        line.unit = item.unit;
        lines.append(line);
    }
    PatientInfo patient;
    patient.gender = order.patientGender;
    QList<SheetSafetyLine> result;
    for (const HerbSafetyFinding& finding : checkHerbSafety(lines, patient, order.dosageForm))
        result.append({safetyMark(finding.severity()), finding.summary(), finding.severity()});
    return result;
}

} // namespace hc
