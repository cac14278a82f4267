#include "support/screen_walk.h"

#include "clinic/views/delegate_payment_dialog.h"
#include "clinic/views/online_payment_dialog.h"
#include "clinic/views/order_detail_view.h"
#include "clinic/views/sheet_printer.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "mall/mall_catalogue.h"
#include "mall/views/mall_product_card.h"
#include "mall/views/mall_product_dialog.h"
#include "mall/views/mall_view.h"
#include "prescription/draft_store.h"
#include "prescription/medicine_editor.h"
#include "prescription/views/confirm_sheet.h"
#include "prescription/views/detail_advice_picker.h"
#include "prescription/views/detail_editor_view.h"
#include "prescription/views/form_footer.h"
#include "prescription/views/medicine_editor_view.h"
#include "prescription/views/phrase_templates_view.h"
#include "prescription/views/prescription_templates_view.h"
#include "prescription/views/prescription_view.h"
#include "prescription/views/selected_herbs_card.h"
#include "prescription/views/signature_card.h"
#include "settings/views/address_management_view.h"
#include "settings/views/close_button_dialog.h"
#include "settings/views/settings_view.h"
#include "shell/main_window.h"
#include "support/fixed_chooser.h"
#include "support/workstation.h"
#include "ui/base_modal.h"
#include "ui/busy_button.h"
#include "ui/confirm_dialog.h"
#include "workbench/constitution_assessment.h"
#include "workbench/views/ai_view.h"
#include "workbench/views/constitution_panel.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace hc::test {

namespace {

template <typename Screen> Screen* shown(Workstation& w) {
    Screen* found = nullptr;
    w.waitUntil([&] {
        for (Screen* screen : w.window().findChildren<Screen*>()) {
            if (screen->isVisible()) {
                found = screen;
                return true;
            }
        }
        return false;
    });
    return found;
}

// Waits until a dialog of this type is open over the window.
template <typename Dialog> bool opened(Workstation& w) {
    return w.waitUntil(
        [&] {
            for (Dialog* dialog : w.window().findChildren<Dialog*>())
                if (dialog->isVisible())
                    return true;
            return false;
        },
        5000);
}

OrderDetailView* loadedOrder(Workstation& w) {
    OrderDetailView* view = shown<OrderDetailView>(w);
    if (!view || !w.waitUntil([view] { return view->printButton()->isVisible(); }))
        return nullptr;
    return view;
}

// The confirmation with this title is open over the window.
bool questionShown(Workstation& w, const QString& title) {
    return w.waitUntil(
        [&] {
            for (ConfirmDialog* dialog : w.window().findChildren<ConfirmDialog*>()) {
                if (!dialog->isOpen())
                    continue;
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    if (label->text() == title)
                        return true;
            }
            return false;
        },
        5000);
}

// The doctor has begun a prescription: a patient in the draft.
void writeDraft(Workstation& w) {
    PatientInfo patient;
    patient.name = QStringLiteral("林晓");
    patient.gender = QStringLiteral("女");
    patient.age = 36;
    patient.phone = QStringLiteral("13912345678");
    w.app().prescription().setPatientInfo(patient);
}

bool restoreQuestion(Workstation& w) {
    return questionShown(w, QStringLiteral("恢复上次未提交的处方？"));
}

// "复诊" over an unsent draft asks before replacing it.
bool followUpReplace(Workstation& w) {
    OrderDetailView* view = loadedOrder(w);
    if (!view)
        return false;
    writeDraft(w);
    view->followUpButton()->click();
    return questionShown(w, QStringLiteral("替换当前未提交的处方？"));
}

// An unpaid order: the doctor pays it, or sends it to the patient.
bool orderPayment(Workstation& w, bool byPatient) {
    OrderDetailView* view = loadedOrder(w);
    if (!view)
        return false;
    QPushButton* button = byPatient ? view->patientPayButton() : view->payButton();
    if (!w.waitUntil([button] { return button->isVisible() && button->isEnabled(); }, 5000))
        return false;
    button->click();
    return opened<BaseModal>(w);
}

// The patient's payment code saved to a file: the system's save dialog waits for a name.
bool qrSaveDialog(Workstation& w) {
    if (!orderPayment(w, true))
        return false;
    DelegatePaymentDialog* dialog = nullptr;
    if (!w.waitUntil([&] {
            for (DelegatePaymentDialog* d : w.window().findChildren<DelegatePaymentDialog*>())
                if (d->isOpen() && d->saveButton()->isVisible() && d->saveButton()->isEnabled())
                    dialog = d;
            return dialog != nullptr;
        }))
        return false;
    dialog->saveButton()->click();
    return w.waitUntil(
        [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<QFileDialog*>(top) && top->isVisible())
                    return true;
            return false;
        },
        5000);
}

// The form with a prescription ready to submit: the follow-up of an earlier order where there is
// no draft yet, and a stored signature.
PrescriptionView* readyForm(Workstation& w) {
    if (!w.app().prescription().hasDraft()) {
        OrderDetailView* order =
            w.go(routeNames::orderDetail, {{QStringLiteral("id"), QStringLiteral("5022")}})
                ? loadedOrder(w)
                : nullptr;
        if (!order)
            return nullptr;
        order->followUpButton()->click();
        if (!w.waitUntil([&w] { return w.router().current().name() == routeNames::prescription; }))
            return nullptr;
    } else if (!w.go(routeNames::prescription)) {
        return nullptr;
    }
    PrescriptionView* form = shown<PrescriptionView>(w);
    if (!form || !w.waitUntil([form] { return form->showsContent(); }) ||
        !w.waitUntil([form] { return !form->signatureCard()->historyEntries().isEmpty(); }))
        return nullptr;
    form->signatureCard()->historyEntries().first()->click();
    if (!w.waitUntil([form] { return form->payBar()->submitButton()->isEnabled(); }))
        return nullptr;
    return form;
}

// The doctor confirmed the sheet and the order is being created; its reply is held.
bool heldSubmission(Workstation& w) {
    PrescriptionView* form = readyForm(w);
    if (!form)
        return false;
    form->payBar()->submitButton()->click();
    ConfirmSheet* sheet = form->confirmSheet();
    if (!w.waitUntil([&] { return sheet->isOpen() || w.feedback().confirmOpen(); }))
        return false;
    if (!sheet->isOpen()) // the draft already carries a mark: asked first
        return true;
    w.replies().hold(true);
    sheet->confirmButton()->click();
    return w.waitUntil([&w] { return w.replies().waiting() > 0; });
}

// A draft whose earlier submission had an unknown outcome, submitted again: asked first.
bool resendQuestion(Workstation& w) {
    if (!w.app().prescription().state().submissionStartedAtMs) {
        PrescriptionView* form = readyForm(w);
        if (!form)
            return false;
        w.app().preferences().set(demo::switchKeys::fail, QStringLiteral("/prescription/create"));
        form->payBar()->submitButton()->click();
        ConfirmSheet* sheet = form->confirmSheet();
        const bool sent = w.waitUntil([&] { return sheet->isOpen(); }) &&
                          (sheet->confirmButton()->click(), true) && w.waitUntil([&w] {
                              return w.app().prescription().state().submissionStartedAtMs &&
                                     !w.app().prescription().state().isCalculating &&
                                     w.router().current().name() == routeNames::records;
                          });
        w.app().preferences().set(demo::switchKeys::fail, QString());
        if (!sent)
            return false;
    }
    PrescriptionView* form = readyForm(w);
    if (!form)
        return false;
    form->payBar()->submitButton()->click();
    return questionShown(w, QStringLiteral("这张处方可能已经提交过"));
}

bool paperChoice(Workstation& w) {
    OrderDetailView* view = loadedOrder(w);
    if (!view)
        return false;
    view->openPaperDialog();
    return opened<BaseModal>(w);
}

// The system's print dialog, its preview or the PDF save dialog, waiting for the doctor.
bool sheetDialog(Workstation& w, PaperDialog::Action action) {
    OrderDetailView* view = loadedOrder(w);
    if (!view)
        return false;
    view->runSheet(action, SheetPaper::A4);
    return w.waitUntil(
        [view] {
            return view->printer().openDialog() && view->printer().openDialog()->isVisible();
        },
        5000);
}

bool prescriptionForm(Workstation& w, void (PrescriptionView::*open)()) {
    PrescriptionView* form = shown<PrescriptionView>(w);
    if (!form || !w.waitUntil([form] { return form->showsContent(); }))
        return false;
    (form->*open)();
    return opened<BaseModal>(w);
}

bool signaturePad(Workstation& w) {
    PrescriptionView* form = shown<PrescriptionView>(w);
    if (!form)
        return false;
    form->signatureCard()->rewriteButton()->click();
    return opened<BaseModal>(w);
}

// "设置用量" of a herb found by the search and added.
bool dosage(Workstation& w) {
    MedicineEditorView* view = shown<MedicineEditorView>(w);
    if (!view)
        return false;
    MedicineEditor& editor = view->editor();
    editor.submitKeyword(QStringLiteral("当归"));
    if (!w.waitUntil([&editor] { return !editor.searching() && !editor.results().isEmpty(); }))
        return false;
    editor.addHit(editor.results().first());
    // As a click on the line's dosage asks for it.
    Q_EMIT view->selectedCard()->dosageDialogRequested(editor.lines().last().key);
    return opened<BaseModal>(w);
}

// "AI 智能识方" with a picture read by the demo service, its herbs waiting for the doctor's check.
bool recognitionConfirm(Workstation& w) {
    MedicineEditorView* view = shown<MedicineEditorView>(w);
    if (!view)
        return false;
    static QTemporaryDir folder;
    static FixedChooser chooser;
    if (!chooser.path) {
        chooser.path = folder.filePath(QStringLiteral("rx.png"));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.save(*chooser.path);
    }
    view->setPictureChooser(&chooser);
    // Not awaited: the recognition may be waiting when the session ends.
    view->recognize();
    return opened<BaseModal>(w);
}

bool adviceTemplates(Workstation& w) {
    DetailEditorView* view = shown<DetailEditorView>(w);
    if (!view)
        return false;
    view->picker()->open();
    return opened<BaseModal>(w);
}

bool newTemplate(Workstation& w) {
    PrescriptionTemplatesView* view = shown<PrescriptionTemplatesView>(w);
    if (!view)
        return false;
    view->openNew();
    return opened<BaseModal>(w);
}

bool newPhrase(Workstation& w) {
    PhraseTemplatesView* view = shown<PhraseTemplatesView>(w);
    if (!view)
        return false;
    view->editDialog()->openFor(std::nullopt);
    return opened<BaseModal>(w);
}

bool chatHistory(Workstation& w) {
    AiView* view = shown<AiView>(w);
    if (!view)
        return false;
    view->openHistory();
    return opened<BaseModal>(w);
}

bool assessmentHistory(Workstation& w) {
    AiView* view = shown<AiView>(w);
    if (!view)
        return false;
    view->assessmentTab()->click();
    view->assessment()->openHistory();
    return opened<BaseModal>(w);
}

// The supplement of an assessment that asks its first question.
bool assessmentSupplement(Workstation& w) {
    AiView* view = shown<AiView>(w);
    if (!view)
        return false;
    view->assessmentTab()->click();
    ConstitutionPanel* panel = view->assessment();
    panel->assessment().start(QStringLiteral("近两月失眠多梦，口干心烦"), QString());
    if (!w.waitUntil([panel] { return panel->supplementButton()->isVisible(); }))
        return false;
    panel->supplementButton()->click();
    return opened<BaseModal>(w);
}

// A product paid in cash: its payment dialog over the product.
bool mallPayment(Workstation& w) {
    MallView* view = shown<MallView>(w);
    if (!view || !w.waitUntil([view] { return !view->cards().isEmpty(); }))
        return false;
    for (const MallProduct& product : view->catalogue().products()) {
        if (product.name == QStringLiteral("经方临证精讲（线上课）"))
            view->openProduct(product);
    }
    MallProductDialog* detail = nullptr;
    if (!w.waitUntil([&] {
            detail = view->productDialog();
            return detail && detail->isOpen();
        }))
        return false;
    detail->chooseMode(MallPaymentMode::Cash);
    detail->orderButton()->click();
    return w.waitUntil([view] { return view->paymentDialog() && view->paymentDialog()->isOpen(); },
                       5000);
}

bool mallProduct(Workstation& w) {
    MallView* view = shown<MallView>(w);
    if (!view || !w.waitUntil([view] { return !view->cards().isEmpty(); }))
        return false;
    // Not awaited: the product may be loading when the session ends.
    view->openProduct(view->cards().first()->product());
    return opened<BaseModal>(w);
}

bool closeButtonChoice(Workstation& w) {
    SettingsView* view = shown<SettingsView>(w);
    if (!view)
        return false;
    view->closeDialog()->openOnStored();
    return opened<BaseModal>(w);
}

bool newAddress(Workstation& w) {
    AddressManagementView* view = shown<AddressManagementView>(w);
    if (!view)
        return false;
    view->openNew();
    return opened<BaseModal>(w);
}

QList<WalkPoint> buildWalk() {
    using namespace routeNames;
    const RouteParams order{{QStringLiteral("id"), QStringLiteral("5022")}};
    const RouteParams patient{{QStringLiteral("id"), QStringLiteral("1")}};
    const RouteParams unpaid{{QStringLiteral("id"), QStringLiteral("5013")}};
    const auto sheet = [](PaperDialog::Action action) {
        return [action](Workstation& w) {
            return sheetDialog(w, action);
        };
    };
    const auto form = [](void (PrescriptionView::*open)()) {
        return [open](Workstation& w) {
            return prescriptionForm(w, open);
        };
    };
    return {
        {QStringLiteral("workbench"), workbench, {}, {}},
        {QStringLiteral("draft-restore"), workbench, {}, restoreQuestion, true},
        {QStringLiteral("records"), records, {}, {}},
        {QStringLiteral("order"), orderDetail, order, {}},
        {QStringLiteral("order-paper"), orderDetail, order, paperChoice},
        {QStringLiteral("order-print"), orderDetail, order, sheet(PaperDialog::Action::Print)},
        {QStringLiteral("order-preview"), orderDetail, order, sheet(PaperDialog::Action::Preview)},
        {QStringLiteral("order-pdf"), orderDetail, order, sheet(PaperDialog::Action::ExportPdf)},
        {QStringLiteral("order-follow-up-replace"), orderDetail, order, followUpReplace},
        {QStringLiteral("order-pay-online"), orderDetail, unpaid,
         [](Workstation& w) {
             return orderPayment(w, false);
         }},
        {QStringLiteral("order-pay-patient"), orderDetail, unpaid,
         [](Workstation& w) {
             return orderPayment(w, true);
         }},
        {QStringLiteral("order-pay-patient-save-code"), orderDetail, unpaid, qrSaveDialog},
        {QStringLiteral("patients"), patients, {}, {}},
        {QStringLiteral("patient"), patientDetail, patient, {}},
        {QStringLiteral("prescription"), prescription, {}, {}},
        {QStringLiteral("prescription-patient"),
         prescription,
         {},
         form(&PrescriptionView::openPatient)},
        {QStringLiteral("prescription-address"),
         prescription,
         {},
         form(&PrescriptionView::openAddress)},
        {QStringLiteral("prescription-packaging"),
         prescription,
         {},
         form(&PrescriptionView::openPackaging)},
        {QStringLiteral("prescription-signature"), prescription, {}, signaturePad},
        {QStringLiteral("prescription-submission-held"), prescription, {}, heldSubmission},
        {QStringLiteral("prescription-resend"), prescription, {}, resendQuestion},
        {QStringLiteral("medicines"), medicineEditor, {}, {}},
        {QStringLiteral("medicine-dosage"), medicineEditor, {}, dosage},
        {QStringLiteral("recognition-confirm"), medicineEditor, {}, recognitionConfirm},
        {QStringLiteral("details"), detailEditor, {}, {}},
        {QStringLiteral("details-advice"), detailEditor, {}, adviceTemplates},
        {QStringLiteral("templates"), tplPrescription, {}, {}},
        {QStringLiteral("template-new"), tplPrescription, {}, newTemplate},
        {QStringLiteral("symptoms"), tplSymptom, {}, {}},
        {QStringLiteral("symptom-new"), tplSymptom, {}, newPhrase},
        {QStringLiteral("advice"), tplAdvice, {}, newPhrase},
        {QStringLiteral("assistant"), ai, {}, {}},
        {QStringLiteral("chat-history"), ai, {}, chatHistory},
        {QStringLiteral("assessment-history"), ai, {}, assessmentHistory},
        {QStringLiteral("assessment-supplement"), ai, {}, assessmentSupplement},
        {QStringLiteral("mall"), mall, {}, {}},
        {QStringLiteral("mall-product"), mall, {}, mallProduct},
        {QStringLiteral("mall-payment"), mall, {}, mallPayment},
        {QStringLiteral("settings"), settings, {}, {}},
        {QStringLiteral("settings-close-button"), settings, {}, closeButtonChoice},
        {QStringLiteral("personal"), personalInfo, {}, {}},
        {QStringLiteral("password"), changePassword, {}, {}},
        {QStringLiteral("addresses"), addresses, {}, {}},
        {QStringLiteral("address-new"), addresses, {}, newAddress},
    };
}

} // namespace

const QList<WalkPoint>& screenWalk() {
    static const QList<WalkPoint> walk = buildWalk();
    return walk;
}

bool visit(Workstation& station, const WalkPoint& point) {
    if (station.router().current().name() != point.route && !station.go(point.route, point.params))
        return false;
    return !point.open || point.open(station);
}

void leaveDraftBehind(const std::shared_ptr<Computer>& computer) {
    Workstation run(computer);
    if (!run.signIn())
        qWarning("the run before the crash did not sign in");
    writeDraft(run);
    if (!run.waitUntil([&run] { return !run.draftFiles().isEmpty(); }))
        qWarning("the draft of the run before the crash was never written");
}

void leave(Workstation& station) {
    for (BaseModal* dialog : station.window().findChildren<BaseModal*>())
        if (dialog->isOpen())
            dialog->closeModal();
    for (QDialog* dialog : station.window().findChildren<QDialog*>())
        if (dialog->isVisible())
            dialog->reject();
    // A question about the draft is closed without a choice.
    if (station.feedback().confirmOpen())
        station.feedback().dismissConfirm();
}

} // namespace hc::test
