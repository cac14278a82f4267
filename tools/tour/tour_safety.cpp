#include "tour_safety.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "frame/route_table.h"
#include "prescription/draft_store.h"
#include "prescription/herb_safety.h"
#include "prescription/views/medicine_editor_view.h"
#include "prescription/views/safety_findings_block.h"
#include "ui/view_context.h"

#include <QCoroTask>
#include <QVBoxLayout>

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

void shootBlock(TourDriver& d, const QList<HerbSafetyFinding>& findings, const QString& name) {
    QWidget frame;
    frame.setObjectName(QStringLiteral("pageBackground"));
    frame.setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(&frame);
    column->setContentsMargins(24, 24, 24, 24);
    auto* block = new SafetyFindingsBlock(findings);
    column->addWidget(block);
    column->addStretch(1);
    frame.resize(560, block->sizeHint().height() + 48);
    frame.show();
    d.settle(200);
    if (!block->isVisible())
        d.complain(QStringLiteral("the safety findings block is not shown"));
    d.shootWidget(&frame, name);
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

    shootBlock(d, checkHerbSafety(lines, patient), QStringLiteral("safety-block-acknowledge"));
    shootBlock(d, checkHerbSafety({lines.at(4), lines.at(5)}, patient),
               QStringLiteral("safety-block-cautions"));

    d.go(routeNames::workbench);
    store.replaceMedicines(before.selectedMedicines);
    if (before.patientInfo)
        store.setPatientInfo(*before.patientInfo);
    d.settle(300);
}

} // namespace hc::tour
