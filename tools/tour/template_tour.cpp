#include "template_tour.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "core/clock.h"
#include "core/feedback.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "frame/views/app_root.h"
#include "frame/views/feedback_host.h"
#include "prescription/templates_store.h"
#include "prescription/views/herb_list_editor.h"
#include "prescription/views/photo_recognition.h"
#include "prescription/views/phrase_templates_view.h"
#include "prescription/views/prescription_templates_view.h"
#include "prescription/views/recognition_confirm_dialog.h"
#include "prescription/views/recognition_progress_overlay.h"
#include "prescription/views/template_card.h"
#include "prescription/views/template_detail_dialog.h"
#include "prescription/views/template_edit_dialog.h"
#include "prescription/views/template_picker_dialog.h"
#include "ui/confirm_dialog.h"
#include "ui/search_field.h"
#include "ui/view_context.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace hc::tour {

namespace {

PreferenceStore& preferences(TourDriver& d) {
    return d.context().app.preferences();
}

// Answers the open confirmation with the button of the given text.
void answerConfirm(TourDriver& d, const QString& text) {
    auto* root = qobject_cast<AppRoot*>(d.window());
    if (!root)
        return;
    for (QPushButton* button : root->feedbackHost()->confirmDialog()->findChildren<QPushButton*>())
        if (button->text() == text) {
            button->click();
            break;
        }
    d.settle(300);
}

void shootConfirm(TourDriver& d, const QString& name) {
    Feedback& feedback = d.context().feedback;
    if (!d.waitUntil([&] { return feedback.confirmOpen(); }, 3000))
        return d.complain(QStringLiteral("no confirmation for %1").arg(name));
    d.settle(900);
    d.shoot(name);
}

void prescriptionTemplates(TourDriver& d) {
    if (!d.go(routeNames::tplPrescription))
        return;
    auto* view = visibleScreen<PrescriptionTemplatesView>(d);
    if (!view)
        return d.complain(QStringLiteral("no prescription template screen"));
    view->selectTab(false);
    d.settle();
    d.shoot(QStringLiteral("tpl-prescription-personal"));
    view->searchField()->setText(QStringLiteral("不存在的模板"));
    d.settle();
    d.shoot(QStringLiteral("tpl-prescription-empty"));
    view->searchField()->clear();
    view->selectTab(true);
    d.settle();

    const QList<PrescriptionTemplate> system = view->shownTemplates();
    if (system.isEmpty())
        return d.complain(QStringLiteral("no system templates"));
    view->openDetail(system.first());
    d.settle(900);
    d.shoot(QStringLiteral("dialog-tpl-detail-system"));
    view->detailDialog()->closeModal();
    view->selectTab(false);
    d.settle();
    const QList<PrescriptionTemplate> personal = view->shownTemplates();
    if (personal.isEmpty())
        return d.complain(QStringLiteral("no personal templates"));
    view->openDetail(personal.first());
    d.settle(900);
    d.shoot(QStringLiteral("dialog-tpl-detail-personal"));
    view->detailDialog()->closeModal();

    view->confirmDelete(personal.first());
    shootConfirm(d, QStringLiteral("dialog-tpl-delete"));
    answerConfirm(d, QStringLiteral("取消"));

    TemplateEditDialog* edit = view->editDialog();
    view->openNew();
    d.settle(900);
    edit->saveButton()->click();
    d.settle(400);
    d.shoot(QStringLiteral("dialog-tpl-create-errors"));
    edit->closeModal();

    // Editing from a card reads the template first.
    preferences(d).set(demo::switchKeys::slow, QStringLiteral("1"));
    view->openEdit(personal.first());
    d.settle(400);
    d.shoot(QStringLiteral("dialog-tpl-edit-loading"));
    d.waitUntil([&] { return !edit->loadingDetail(); }, 6000);
    preferences(d).set(demo::switchKeys::slow, QStringLiteral("0"));
    edit->closeModal();
    preferences(d).set(demo::switchKeys::fail, QStringLiteral("prescription/templates"));
    view->openEdit(personal.first());
    d.waitUntil([&] { return !edit->loadingDetail(); }, 3000);
    d.settle(400);
    d.shoot(QStringLiteral("dialog-tpl-edit-failed"));
    preferences(d).set(demo::switchKeys::fail, QString());
    edit->closeModal();

    view->openEdit(personal.first());
    d.waitUntil([&] { return !edit->loadingDetail() && !edit->loadingForms(); }, 3000);
    d.settle(900);
    d.shoot(QStringLiteral("dialog-tpl-edit"));
    if (QLineEdit* dosage = edit->dosageField(0)) {
        const QString kept = dosage->text();
        dosage->clear();
        QTest::keyClicks(dosage, QStringLiteral("0"));
        edit->saveButton()->click();
        d.settle(400);
        d.shoot(QStringLiteral("dialog-tpl-dosage-refused"));
        dosage->clear();
        QTest::keyClicks(dosage, kept);
    }
    preferences(d).set(demo::switchKeys::slow, QStringLiteral("1"));
    edit->saveButton()->click();
    d.settle(400);
    d.shoot(QStringLiteral("dialog-tpl-saving"));
    d.waitUntil([&] { return !edit->isOpen(); }, 6000);
    preferences(d).set(demo::switchKeys::slow, QStringLiteral("0"));
    d.settle(300);
    view->openEdit(personal.first());
    d.waitUntil([&] { return !edit->loadingDetail(); }, 3000);
    d.settle(300);
    edit->formButton()->click();
    d.settle(700);
    d.shoot(QStringLiteral("dialog-tpl-dosage-forms"));
    edit->formPicker()->closeModal();
    edit->startPicking();
    d.settle(500);
    d.shoot(QStringLiteral("dialog-tpl-herbs-prompt"));
    edit->herbSearchField()->insert(QStringLiteral("黄"));
    d.waitUntil([&] { return edit->herbResults()->count() > 0; }, 3000);
    d.settle(300);
    d.shoot(QStringLiteral("dialog-tpl-herbs-results"));
    edit->herbSearchField()->setText(QStringLiteral("不存在"));
    d.waitUntil(
        [&] { return !edit->herbSearch().searching() && edit->herbResults()->count() == 0; }, 3000);
    d.settle(700);
    d.shoot(QStringLiteral("dialog-tpl-herbs-none"));
    edit->endPicking();
    edit->closeModal();
    d.settle(300);

    // Nothing to show at all.
    preferences(d).set(demo::switchKeys::empty, QStringLiteral("1"));
    view->selectTab(true);
    d.settle();
    d.shoot(QStringLiteral("tpl-prescription-none"));
    preferences(d).set(demo::switchKeys::empty, QStringLiteral("0"));
    view->selectTab(true);
    d.settle();
}

void phraseTemplates(TourDriver& d, const QString& route) {
    if (!d.go(route))
        return;
    auto* view = visibleScreen<PhraseTemplatesView>(d);
    if (!view)
        return d.complain(QStringLiteral("no phrase screen for %1").arg(route));
    view->selectTab(false);
    d.settle();
    d.shoot(route + QStringLiteral("-personal"));
    const QList<PhraseTemplate> personal = view->shownPhrases();
    if (!personal.isEmpty()) {
        view->editDialog()->openFor(personal.first());
        d.settle(900);
        d.shoot(QStringLiteral("dialog-") + route + QStringLiteral("-edit"));
        view->editDialog()->closeModal();
        view->confirmDelete(personal.first());
        shootConfirm(d, QStringLiteral("dialog-") + route + QStringLiteral("-delete"));
        answerConfirm(d, QStringLiteral("取消"));
    }
    view->searchField()->setText(QStringLiteral("不存在的模板"));
    d.settle();
    d.shoot(route + QStringLiteral("-empty"));
    view->searchField()->clear();
    view->selectTab(true);
    d.settle();
}

void templatePicker(TourDriver& d) {
    TemplatePickerDialog picker(d.context().app.templateService(), d.context().feedback,
                                d.window());
    picker.openPicker();
    d.waitUntil([&] { return !picker.entryButtons().isEmpty(); }, 3000);
    d.settle(900);
    d.shoot(QStringLiteral("dialog-tpl-picker"));
    picker.searchField()->setText(QStringLiteral("不存在"));
    picker.model().applyKeyword(QStringLiteral("不存在"));
    d.settle(500);
    d.shoot(QStringLiteral("dialog-tpl-picker-none"));
    preferences(d).set(demo::switchKeys::fail, QStringLiteral("prescription/templates"));
    picker.model().retry();
    d.settle(500);
    d.shoot(QStringLiteral("dialog-tpl-picker-failed"));
    preferences(d).set(demo::switchKeys::fail, QString());
    picker.closeModal();
    d.settle(300);
}

struct TourChooser : PictureChooser {
    QString path;
    QCoro::Task<std::optional<QString>> choosePicture(QWidget*) override { co_return path; }
};

// The picture read, then its herbs under review; nothing is imported on the tour.
QCoro::Task<> readAndReview(PhotoRecognition& recognition) {
    const std::optional<RecognitionResult> result = co_await recognition.read();
    if (result)
        co_await recognition.review(*result, {});
}

} // namespace

void templateTour(TourDriver& d) {
    prescriptionTemplates(d);
    phraseTemplates(d, routeNames::tplSymptom);
    phraseTemplates(d, routeNames::tplAdvice);
    templatePicker(d);
    d.go(routeNames::workbench);
}

void recognitionTour(TourDriver& d) {
    QTemporaryDir dir;
    TourChooser chooser;
    chooser.path = dir.filePath(QStringLiteral("rx.png"));
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.save(chooser.path);
    ManualClock clock(SystemClock::instance().nowMs());
    PhotoRecognition recognition(d.context().app.requests(), d.context().feedback, clock, chooser,
                                 d.window());

    RecognitionProgressOverlay* overlay = recognition.overlay();
    overlay->start();
    d.settle(300);
    d.shoot(QStringLiteral("recognition-progress"));
    clock.advanceMs(25000);
    overlay->refresh();
    d.settle(100);
    d.shoot(QStringLiteral("recognition-progress-20s"));
    clock.advanceMs(40000);
    overlay->refresh();
    d.settle(100);
    d.shoot(QStringLiteral("recognition-progress-60s"));
    overlay->finish();

    readAndReview(recognition);
    RecognitionConfirmDialog* dialog = recognition.dialog();
    if (!d.waitUntil([&] { return dialog->isOpen(); }, 5000))
        return d.complain(QStringLiteral("the recognition result did not open"));
    d.settle(900);
    d.shoot(QStringLiteral("dialog-recognition-confirm"));
    HerbListEditor* list = dialog->list();
    list->removeButton(1)->click();
    d.settle(300);
    d.shoot(QStringLiteral("dialog-recognition-undo"));
    dialog->requestClose();
    shootConfirm(d, QStringLiteral("dialog-recognition-discard"));
    answerConfirm(d, QStringLiteral("放弃"));
    list->setHerbs({});
    dialog->showResult({}, 0);
    d.settle(700);
    d.shoot(QStringLiteral("dialog-recognition-empty"));
    dialog->requestClose();
    d.settle(300);

    preferences(d).set(demo::switchKeys::fail, QStringLiteral("ocr-proxy"));
    readAndReview(recognition);
    d.waitUntil([&] { return !recognition.busy(); }, 3000);
    d.settle(300);
    d.shoot(QStringLiteral("recognition-failed"));
    preferences(d).set(demo::switchKeys::fail, QString());
    d.settle(3300); // the notice goes
}

} // namespace hc::tour
