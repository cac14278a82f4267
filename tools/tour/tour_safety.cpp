#include "tour_safety.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "clinic/order_detail.h"
#include "clinic/prescription_sheet.h"
#include "clinic/sheet_layout.h"
#include "core/clock.h"
#include "frame/route_table.h"
#include "prescription/draft_store.h"
#include "prescription/herb_safety.h"
#include "prescription/views/confirm_sheet.h"
#include "prescription/views/medicine_editor_view.h"
#include "prescription/views/safety_findings_block.h"
#include "ui/view_context.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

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

// The printed sheet of an order with one finding of each severity, listed after the herbs.
void printedSafetyLines(TourDriver& d) {
    QJsonArray items;
    int order = 0;
    for (const auto& [name, grams] :
         {std::pair(u"甘草"_s, 6), std::pair(u"甘遂"_s, 1), std::pair(u"细辛"_s, 5),
          std::pair(u"桃仁"_s, 9), std::pair(u"当归"_s, 10), std::pair(u"草乌（蒸）"_s, 3)})
        items.append(QJsonObject{{u"herb_name"_s, name},
                                 {u"quantity"_s, grams},
                                 {u"unit"_s, u"g"_s},
                                 {u"sort_order"_s, ++order}});
    const OrderDetail detail =
        OrderDetail::fromJson(QJsonObject{{u"prescription_no"_s, u"RX202612140001"_s},
                                          {u"patient_name"_s, u"李敏"_s},
                                          {u"patient_gender"_s, u"女"_s},
                                          {u"patient_age"_s, 29},
                                          {u"dosage_form"_s, u"汤剂"_s},
                                          {u"doses"_s, 7},
                                          {u"pharmacy_name"_s, u"禾川中药房"_s},
                                          {u"items"_s, items}},
                              d.context().app.clock());
    const SheetLayout layout(buildSheetContent(detail, d.context().app.clock().now().date()),
                             SheetPaper::A5);
    if (std::none_of(layout.blocks().cbegin(), layout.blocks().cend(),
                     [](const SheetBlock& block) { return block.name == u"safety"; }))
        d.complain(QStringLiteral("the printed sheet lists no safety finding"));
    d.saveImage(renderSheetPage(layout, 0, 110), QStringLiteral("prescription-safety-lines"));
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
    // Doses per 剂, so the ranges apply: a form made for the whole course would leave them out.
    store.setDosageFormWithParams(QStringLiteral("decoction"), {});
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
    // Gender not given: the pregnancy cautions are named as not checked.
    PatientInfo unknownGender = patient;
    unknownGender.gender.clear();
    shootSheet(d, checkHerbSafety({lines.at(6), lines.at(4), lines.at(5)}, unknownGender),
               QStringLiteral("dialog-confirm-sheet-safety-gender-unknown"));
    // A 膏方's amounts make the whole course: the range per dose is not applied.
    shootSheet(d,
               checkHerbSafety({line(120, QStringLiteral("细辛"), 30, 0.3), lines.at(5)}, patient,
                               QStringLiteral("paste")),
               QStringLiteral("dialog-confirm-sheet-safety-whole-course"));
    printedSafetyLines(d);

    d.go(routeNames::workbench);
    store.replaceMedicines(before.selectedMedicines);
    if (before.patientInfo)
        store.setPatientInfo(*before.patientInfo);
    if (before.dosageForm.key)
        store.setDosageFormWithParams(*before.dosageForm.key, before.processingParams);
    d.settle(300);
}

} // namespace hc::tour
