#include "tour_prescription.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "clinic/records_store.h"
#include "clinic/views/online_payment_dialog.h"
#include "core/feedback.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "prescription/draft_store.h"
#include "prescription/usage_lines.h"
#include "prescription/views/address_dialog.h"
#include "prescription/views/confirm_sheet.h"
#include "prescription/views/form_footer.h"
#include "prescription/views/form_panels.h"
#include "prescription/views/packaging_dialog.h"
#include "prescription/views/patient_dialog.h"
#include "prescription/views/prescription_view.h"
#include "prescription/views/signature_card.h"
#include "settings/views/region_picker.h"
#include "ui/busy_button.h"
#include "ui/view_context.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace hc::tour {

namespace {

PrescriptionView* shownForm(TourDriver& d) {
    for (PrescriptionView* view : d.window()->findChildren<PrescriptionView*>()) {
        if (view->isVisible())
            return view;
    }
    return nullptr;
}

void scrollTo(PrescriptionView* form, bool bottom) {
    if (auto* scroll = form->findChild<QScrollArea*>()) {
        QScrollBar* bar = scroll->verticalScrollBar();
        bar->setValue(bottom ? bar->maximum() : 0);
    }
}

void patientDialogs(TourDriver& d, PrescriptionView* form) {
    PatientDialog* dialog = form->patientDialog();
    form->openPatient();
    d.settle(700);
    dialog->saveButton()->click();
    d.settle(300);
    d.shoot(QStringLiteral("dialog-patient-errors"));
    dialog->nameEdit()->setText(QStringLiteral("林晓"));
    dialog->genderButton(QStringLiteral("女"))->click();
    dialog->ageEdit()->setText(QStringLiteral("36"));
    dialog->phoneEdit()->setText(QStringLiteral("13800000001"));
    dialog->symptomsEdit()->setPlainText(QStringLiteral("乏力，纳差，夜寐欠安"));
    dialog->syndromeEdit()->setPlainText(QStringLiteral("脾胃虚弱，气血不足"));
    d.settle(200);
    d.shoot(QStringLiteral("dialog-patient-filled"));
    dialog->saveButton()->click();
    d.settle(500);

    form->openPatient();
    dialog = form->patientDialog(); // made for this opening: the saved one has gone
    dialog->replaceButton()->click();
    d.settle(600);
    d.shoot(QStringLiteral("dialog-patient-replace"));
    dialog->closeModal();
    d.settle(300);
}

void addressDialogs(TourDriver& d, PrescriptionView* form) {
    AddressDialog* dialog = form->addressDialog();
    form->openAddress();
    if (!d.waitUntil([&] { return !dialog->clinicLoading() && !dialog->addressesLoading(); }))
        d.complain(QStringLiteral("the address dialog did not load the clinic"));
    d.settle(600);
    d.shoot(QStringLiteral("dialog-delivery-empty"));
    dialog->savedButton()->click();
    d.settle(700);
    d.shoot(QStringLiteral("dialog-delivery-saved-list"));
    dialog->picker()->closeModal();
    d.settle(300);
    dialog->patientButton()->click();
    dialog->regionPicker()->setValue(QStringLiteral("浙江省"), QStringLiteral("杭州市"),
                                     QStringLiteral("西湖区"));
    dialog->detailEdit()->setPlainText(QStringLiteral("文三路 90 号东部软件园 2 幢 301 室"));
    d.settle(300);
    d.shoot(QStringLiteral("dialog-delivery-patient"));
    dialog->save();
    d.settle(400);
}

// Herbs, details and a stored signature, as the editors would leave them.
void fillTheRest(TourDriver& d, PrescriptionView* form) {
    DraftStore& store = d.context().app.prescription();
    const QList<std::pair<qint64, QString>> herbs{
        {100, QStringLiteral("黄芪")},   {101, QStringLiteral("党参")},
        {102, QStringLiteral("白术")},   {103, QStringLiteral("茯苓")},
        {104, QStringLiteral("甘草")},   {105, QStringLiteral("当归")},
        {106, QStringLiteral("川芎")},   {107, QStringLiteral("白芍")},
        {108, QStringLiteral("熟地黄")}, {109, QStringLiteral("陈皮")}};
    for (const auto& [id, name] : herbs) {
        MedicineItem item;
        item.id = id;
        item.name = name;
        // A dose in thousandths of a gram and a decoction note, as the sheet must show them.
        item.dosage = id == 100 ? 15 : id == 109 ? 0.015 : 10;
        if (id == 100)
            item.note = QStringLiteral("先煎");
        store.addMedicine(item);
    }
    store.setDoses(7);
    store.setDosageFormWithParams(QStringLiteral("decoction"),
                                  {{QStringLiteral("package_volume"), QStringLiteral("200")}});
    store.setMedicalAdvice(withUsageLines(QStringLiteral("忌生冷油腻"), QStringLiteral("水煎服"),
                                          QStringLiteral("一日两次")));
    const QList<QAbstractButton*> stored = form->signatureCard()->historyEntries();
    if (stored.isEmpty())
        d.complain(QStringLiteral("no stored signature to sign with"));
    else
        stored.first()->click();
}

void packaging(TourDriver& d, PrescriptionView* form) {
    PackagingDialog* dialog = form->packagingDialog();
    form->openPackaging();
    if (!d.waitUntil([&] { return dialog->isOpen() && !dialog->loading(); }))
        d.complain(QStringLiteral("the packaging dialog did not load"));
    d.settle(600);
    d.shoot(QStringLiteral("dialog-packaging"));
    if (dialog->entries().size() > 1)
        QTest::keyClick(dialog->entries().at(1), Qt::Key_Space);
    else
        dialog->closeModal();
    d.settle(300);
}

// The service takes the order but its answer is lost: the outcome is unknown, the records open for
// the patient and find the order, the form keeps the draft with a note, and pressing submit again
// asks first.
void unknownOutcome(TourDriver& d, PrescriptionView*& form) {
    PreferenceStore& preferences = d.context().app.preferences();
    preferences.set(demo::switchKeys::lost, QStringLiteral("/prescription/create"));
    form->payBar()->submitButton()->click();
    ConfirmSheet* sheet = form->confirmSheet();
    if (!d.waitUntil([&] { return sheet->isOpen(); }))
        return d.complain(QStringLiteral("the confirmation sheet did not open"));
    sheet->confirmButton()->click();
    const bool toRecords =
        d.waitUntil([&] { return d.context().router.current().name() == routeNames::records; });
    preferences.remove(demo::switchKeys::lost);
    if (!toRecords)
        return d.complain(QStringLiteral("an unknown outcome did not open the records"));
    d.settle(1200);
    if (d.context().app.records().records().isEmpty())
        d.complain(QStringLiteral("the records did not find the order whose answer was lost"));
    d.shoot(QStringLiteral("prescription-unknown-outcome-records"));
    if (!d.go(routeNames::prescription) ||
        !d.waitUntil([&] { return (form = shownForm(d)) && form->showsContent(); }))
        return d.complain(QStringLiteral("the form did not come back"));
    // Coming back from another page the signature is asked for again.
    if (!d.waitUntil([&] { return !form->signatureCard()->historyEntries().isEmpty(); }))
        return d.complain(QStringLiteral("the stored signatures did not load"));
    form->signatureCard()->historyEntries().first()->click();
    if (!d.waitUntil([&] { return form->payBar()->submitButton()->isEnabled(); }))
        return d.complain(QStringLiteral("the kept draft could not be submitted"));
    d.settle(500);
    d.shoot(QStringLiteral("prescription-submission-unconfirmed"));
    form->payBar()->submitButton()->click();
    Feedback& feedback = d.context().feedback;
    if (!d.waitUntil([&] { return feedback.confirmOpen(); }))
        return d.complain(QStringLiteral("a marked draft was not asked about"));
    d.settle(600);
    d.shoot(QStringLiteral("dialog-prescription-resend"));
    feedback.dismissConfirm();
    d.settle(300);
}

void submitAndPay(TourDriver& d, PrescriptionView* form) {
    form->payBar()->submitButton()->click();
    Feedback& feedback = d.context().feedback;
    if (d.context().app.prescription().state().submissionStartedAtMs) {
        if (!d.waitUntil([&] { return feedback.confirmOpen(); }))
            return d.complain(QStringLiteral("a marked draft was not asked about"));
        feedback.answerConfirm(true); // "仍要提交"
    }
    ConfirmSheet* sheet = form->confirmSheet();
    if (!d.waitUntil([&] { return sheet->isOpen(); }))
        return d.complain(QStringLiteral("the confirmation sheet did not open"));
    d.settle(700);
    d.shoot(QStringLiteral("dialog-prescription-confirm"));
    sheet->confirmButton()->click();
    if (!d.waitUntil(
            [&] { return form->onlinePaymentDialog() && form->onlinePaymentDialog()->isOpen(); }))
        return d.complain(QStringLiteral("the payment did not open after submitting"));
    OnlinePaymentDialog* payment = form->onlinePaymentDialog();
    d.settle(600);
    d.shoot(QStringLiteral("dialog-prescription-payment"));
    payment->mainButton()->click();
    if (!d.waitUntil([&] { return payment->flow().state().started; }))
        return d.complain(QStringLiteral("the WeChat code was not shown"));
    d.settle(600);
    d.shoot(QStringLiteral("dialog-prescription-payment-code"));
    // The demo is paid at the fourth status query; the watch's waits are skipped.
    for (int tick = 0; tick < 4 && payment->isOpen(); ++tick) {
        auto& watch = const_cast<QTimer&>(payment->flow().watchTimer());
        d.waitUntil([&] { return watch.isActive() || !payment->isOpen(); });
        watch.stop();
        QMetaObject::invokeMethod(&watch, "timeout");
        d.settle(200);
    }
    if (!d.waitUntil(
            [&] { return d.context().router.current().name() == routeNames::orderDetail; }))
        return d.complain(QStringLiteral("paying did not open the order"));
    d.settle(1200);
    d.shoot(QStringLiteral("prescription-order-detail"));
}

} // namespace

void prescriptionTour(TourDriver& d) {
    DraftStore& store = d.context().app.prescription();
    store.resetPrescription();
    if (!d.go(routeNames::prescription))
        return;
    PrescriptionView* form = nullptr;
    if (!d.waitUntil([&] { return (form = shownForm(d)) && form->showsContent(); }))
        return d.complain(QStringLiteral("the prescription form did not load"));
    d.settle(500);
    d.shoot(QStringLiteral("prescription-empty"));

    patientDialogs(d, form);
    addressDialogs(d, form);
    d.shoot(QStringLiteral("prescription-patient-and-address"));
    if (!d.waitUntil([&] { return !form->signatureCard()->historyEntries().isEmpty(); }))
        d.complain(QStringLiteral("the stored signatures did not load"));
    fillTheRest(d, form);
    packaging(d, form);
    if (!d.waitUntil([&] { return form->payBar()->submitButton()->isEnabled(); }))
        return d.complain(QStringLiteral("the filled form could not be submitted"));
    d.settle(500);
    d.shoot(QStringLiteral("prescription-filled"));
    scrollTo(form, true);
    d.settle(300);
    d.shoot(QStringLiteral("prescription-filled-fees"));
    scrollTo(form, false);
    unknownOutcome(d, form);
    submitAndPay(d, form);
    d.go(routeNames::workbench);
}

} // namespace hc::tour
