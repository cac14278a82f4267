#include "tour_safety.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "frame/route_table.h"
#include "prescription/draft_store.h"
#include "prescription/herb_safety.h"
#include "prescription/views/confirm_sheet.h"
#include "prescription/views/medicine_editor_view.h"
#include "prescription/views/safety_findings_block.h"
#include "ui/view_context.h"

#include <QCheckBox>
#include <QCoroTask>

namespace hc::tour {

namespace {

// Demo catalogue lines; the ids are the demo pharmacy's.
MedicineItem line(qint64 id, const QString& name, double dosage, double price) {
    MedicineItem item;
    item.id = id;
    item.name = name;
    item.dosage = dosage;
    item.price = price;
    return item;
}

PatientInfo pregnantAgePatient() {
    PatientInfo patient;
    patient.name = QStringLiteral("李敏");
    patient.gender = QStringLiteral("女");
    patient.age = 29;
    return withPatientDefaults(patient);
}

// The confirmation sheet over the window, its findings above the amounts.
void shootSheet(TourDriver& d, const QList<HerbSafetyFinding>& findings, const QString& name,
                bool acknowledged = false) {
    ConfirmSheet sheet(d.window());
    SheetFigures figures;
    figures.patientName = QStringLiteral("李敏");
    figures.herbCount = 7;
    figures.doses = 7;
    // The lines' own prices: 10.84 per 付, as the editor's footer shows, for 7 付.
    figures.medicineFee = 75.88;
    figures.processingFee = 21;
    figures.packagingName = QStringLiteral("公司包装");
    figures.shippingFee = 12;
    figures.total = 108.88;
    figures.confirmText = QStringLiteral("确认并支付");
    figures.safety = findings;
    sheet.fill(figures);
    sheet.open();
    sheet.safety()->acknowledgement()->setChecked(acknowledged);
    d.settle(500);
    if (sheet.safety()->isHidden())
        d.complain(QStringLiteral("the safety findings block is not shown"));
    d.shoot(name);
    sheet.closeModal();
    d.settle(300);
}

} // namespace

void safetyChecks(TourDriver& d) {
    DraftStore& store = d.context().app.prescription();
    if (!store.state().initialized)
        QCoro::waitFor(store.initialize());
    const DraftState before = store.state();
    const QList<MedicineItem> lines{
        line(104, QStringLiteral("甘草"), 6, 0.08),  line(122, QStringLiteral("海藻"), 10, 0.12),
        line(110, QStringLiteral("半夏"), 12, 0.28), line(120, QStringLiteral("细辛"), 4, 0.3),
        line(123, QStringLiteral("桃仁"), 9, 0.2),   line(105, QStringLiteral("当归"), 10, 0.22),
        line(121, QStringLiteral("甘遂"), 1, 0.6)};
    const PatientInfo patient = pregnantAgePatient();
    store.setPatientInfo(patient);
    store.replaceMedicines(lines);
    if (!d.go(routeNames::medicineEditor))
        return d.complain(QStringLiteral("the medicine editor did not open"));
    d.settle(600);
    d.shoot(QStringLiteral("medicine-editor-safety-tags"));

    const QList<HerbSafetyFinding> findings = checkHerbSafety(lines, patient);
    shootSheet(d, findings, QStringLiteral("dialog-confirm-sheet-safety"));
    shootSheet(d, findings, QStringLiteral("dialog-confirm-sheet-safety-acknowledged"), true);
    shootSheet(d, checkHerbSafety({lines.at(4), lines.at(5)}, patient),
               QStringLiteral("dialog-confirm-sheet-safety-cautions"));
    // A catalogue name with an unclosed bracket cannot be checked; the sheet says so.
    shootSheet(
        d,
        checkHerbSafety({line(110, QStringLiteral("半夏（姜制"), 9, 0.28), lines.at(5)}, patient),
        QStringLiteral("dialog-confirm-sheet-safety-unchecked"));

    d.go(routeNames::workbench);
    store.replaceMedicines(before.selectedMedicines);
    if (before.patientInfo)
        store.setPatientInfo(*before.patientInfo);
    d.settle(300);
}

} // namespace hc::tour
