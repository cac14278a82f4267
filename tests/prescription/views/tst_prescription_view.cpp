#include "clinic/records_store.h"
#include "clinic/views/online_payment_dialog.h"
#include "clinic/views/records_view.h"
#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/views/route_host.h"
#include "frame/views/view_registry.h"
#include "prescription/delivery_form.h"
#include "prescription/draft_store.h"
#include "prescription/medicine_editor.h"
#include "prescription/prescription_form_model.h"
#include "prescription/prescription_submission.h"
#include "prescription/views/address_dialog.h"
#include "prescription/views/confirm_sheet.h"
#include "prescription/views/detail_advice_card.h"
#include "prescription/views/detail_editor_view.h"
#include "prescription/views/detail_processing_card.h"
#include "prescription/views/form_cards.h"
#include "prescription/views/form_footer.h"
#include "prescription/views/form_panels.h"
#include "prescription/views/medicine_editor_view.h"
#include "prescription/views/packaging_dialog.h"
#include "prescription/views/patient_dialog.h"
#include "prescription/views/prescription_view.h"
#include "prescription/views/signature_card.h"
#include "prescription/views/signature_pad.h"
#include "settings/region_data.h"
#include "settings/views/region_picker.h"
#include "shell/app_views.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "ui/busy_button.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "window/app_activity.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

// What a single-shot timer does when its time comes, without waiting for it.
void fire(const QTimer& timer) {
    auto& running = const_cast<QTimer&>(timer);
    running.stop();
    QMetaObject::invokeMethod(&running, "timeout");
}

// The home frame's screens on the demo backend, signed in, in a window.
struct Workstation {
    DemoContext ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands{false};
    AppActivity activity;
    ViewContext view{ctx.app(), router, feedback, commands, nullptr, &activity};
    ViewRegistry registry;
    QWidget window;
    RouteHost* host = nullptr;
    QStringList notices;

    Workstation() {
        theme::apply(*qApp);
        registerAppViews(registry);
        window.resize(1280, 900);
        host = new RouteHost(registry, view, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        QObject::connect(&router, &Router::navigated, host, &RouteHost::showRoute);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice.text); });
        feedback.attachHost(&window);
        router.setLoginSource([this] { return ctx.app().auth().isLoggedIn(); });
        router.markInitialized();
        QVERIFY(QCoro::waitFor(ctx.app().auth().loginWithSms(u"13800000000"_s, u"123456"_s)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Replies still under way (a price waiting for the region table) end before the context.
    ~Workstation() {
        delete host;
        if (!QTest::qWaitFor([this] {
                return ctx.app().regions().isLoaded() && !draft().state().isCalculating;
            }))
            qWarning("a reply was still under way when the workstation closed");
        for (int pass = 0; pass < 50; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    template <typename Screen> Screen* shown() const {
        for (Screen* screen : window.findChildren<Screen*>()) {
            if (screen->isVisible())
                return screen;
        }
        return nullptr;
    }
    PrescriptionView* form() {
        router.push(routeNames::prescription);
        PrescriptionView* screen = nullptr;
        if (!QTest::qWaitFor([&] {
                screen = shown<PrescriptionView>();
                return screen && screen->showsContent();
            }))
            return nullptr;
        return screen;
    }
    DraftStore& draft() { return ctx.app().prescription(); }
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("HC_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QTest::qWait(200); // layouts and the screen's fade settle first
        window.grab().save(dir + u"/prescription-"_s + name + u".png"_s);
    }
};

// Typed key by key where the keyboard can, else as an input method would commit it.
void typeInto(QLineEdit* edit, const QString& text) {
    edit->clear();
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(edit, text);
        return;
    }
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

void signOn(SignatureCard* card) {
    card->openPad(false);
    SignatureSurface* surface = card->pad()->surface();
    QTRY_VERIFY(surface->isVisible());
    const QList<QList<QPoint>> strokes{{{60, 120}, {120, 60}, {180, 140}, {260, 80}},
                                       {{300, 150}, {360, 70}, {420, 160}}};
    for (const QList<QPoint>& stroke : strokes) {
        QTest::mousePress(surface, Qt::LeftButton, {}, stroke.first());
        for (const QPoint& point : stroke)
            QTest::mouseMove(surface, point);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, stroke.last());
    }
    card->pad()->confirmButton()->click();
}

} // namespace

class TestPrescriptionView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Patient and address through their dialogs, herbs in the medicine editor, the details in
    // the detail editor, a handwritten signature, the sheet, WeChat Pay paid on the fourth
    // status query, and the order's detail screen.
    void writesSubmitsAndPaysAPrescription() {
        Workstation w;
        PrescriptionView* form = w.form();
        QVERIFY(form);
        QVERIFY(!form->patientCard()->done());
        QCOMPARE(form->payBar()->statusText(), u"请先完善以上信息"_s);
        QVERIFY(!form->payBar()->submitButton()->isEnabled());
        w.shoot(u"empty"_s);

        // The patient.
        QTest::keyClick(form->patientCard(), Qt::Key_Space);
        PatientDialog* patient = form->patientDialog();
        QTRY_VERIFY(patient->isOpen());
        typeInto(patient->nameEdit(), u"林晓"_s);
        patient->genderButton(u"女"_s)->click();
        typeInto(patient->ageEdit(), u"36"_s);
        typeInto(patient->phoneEdit(), u"138-0000-0001"_s);
        QCOMPARE(patient->phoneEdit()->text(), u"13800000001"_s);
        patient->symptomsEdit()->setPlainText(u"乏力，纳差"_s);
        patient->saveButton()->click();
        QVERIFY(!patient->isOpen());
        QCOMPARE(form->patientCard()->lines().first(), u"林晓  女  36岁"_s);
        QVERIFY(form->patientCard()->done());

        // The address: the clinic, then the patient, whose region and detail are typed.
        QTest::keyClick(form->deliveryCard(), Qt::Key_Return);
        AddressDialog* address = form->addressDialog();
        QTRY_VERIFY(address->isOpen() && !address->clinicLoading());
        address->clinicButton()->click();
        QVERIFY(!address->fields().detail.isEmpty());
        address->patientButton()->click();
        QCOMPARE(address->fields().receiver, u"林晓"_s);
        QVERIFY(address->fields().detail.isEmpty());
        QCOMPARE(w.notices.last(), u"请填写或选择这位患者的收货地址"_s);
        address->regionPicker()->setValue(u"浙江省"_s, u"杭州市"_s, u"西湖区"_s);
        address->detailEdit()->setPlainText(u"文三路 90 号 2 幢"_s);
        address->save();
        QVERIFY(!address->isOpen());
        QCOMPARE(w.draft().state().selectedAddress->receiverName, u"林晓"_s);
        QCOMPARE(form->progressText()->text(), u"2/5 已完成"_s);

        // The herbs.
        QTest::mouseClick(form->herbsCard(), Qt::LeftButton);
        QTRY_COMPARE(w.router.current().name(), routeNames::medicineEditor);
        MedicineEditorView* medicines = nullptr;
        QTRY_VERIFY((medicines = w.shown<MedicineEditorView>()));
        for (const auto& [name, grams] : {std::pair{u"黄芪"_s, 15.0}, std::pair{u"当归"_s, 10.0}}) {
            QCoro::waitFor(medicines->editor().search(name));
            QVERIFY(!medicines->editor().results().isEmpty());
            medicines->editor().addHit(medicines->editor().results().first());
            medicines->editor().setDosage(medicines->editor().lines().last().key, grams);
        }
        medicines->finishButton()->click();
        QTRY_COMPARE(w.router.current().name(), routeNames::prescription);
        QTRY_COMPARE(form->herbsCard()->figures(), u"2 味 25g"_s);
        QCOMPARE(form->payBar()->statusText(), u"请在开方详情选择服用方式和服用次数"_s);

        // The details.
        QTest::keyClick(form->detailsCard(), Qt::Key_Space);
        QTRY_COMPARE(w.router.current().name(), routeNames::detailEditor);
        DetailEditorView* details = nullptr;
        QTRY_VERIFY((details = w.shown<DetailEditorView>()));
        details->processingCard()->formButton(u"decoction"_s)->click();
        QLineEdit* doses = details->processingCard()->dosesField();
        doses->setText(u"7"_s);
        Q_EMIT doses->textEdited(u"7"_s);
        for (QComboBox* box :
             {details->adviceCard()->methodBox(), details->adviceCard()->frequencyBox()}) {
            box->setCurrentIndex(0);
            Q_EMIT box->activated(0);
        }
        details->saveButton()->click();
        QTRY_COMPARE(w.router.current().name(), routeNames::prescription);
        QTRY_VERIFY(form->detailsCard()->done());
        QVERIFY(form->detailsCard()->lines().first().endsWith(u"7付"_s));

        // The signature; then the price.
        signOn(form->signatureCard());
        QTRY_COMPARE(form->progressText()->text(), u"5/5 已完成"_s);
        QTRY_VERIFY(form->payBar()->submitButton()->isEnabled());
        const QString total = form->payBar()->statusText();
        QVERIFY2(total.startsWith(u"合计："_s), qPrintable(total));
        w.shoot(u"filled"_s);

        // The sheet: its lines add up to its total.
        form->payBar()->submitButton()->click();
        ConfirmSheet* sheet = form->confirmSheet();
        QTRY_VERIFY(sheet->isOpen());
        QCOMPARE(sheet->confirmButton()->text(), u"确认并支付"_s);
        QVERIFY(!form->payBar()->submitButton()->isEnabled());
        const QStringList rows = sheet->rows();
        const auto amount = [&](const QString& caption) {
            for (const QString& row : rows) {
                if (row.startsWith(caption + u'='))
                    return qRound64(row.section(u'¥', 1).toDouble() * 100);
            }
            return qint64(-1);
        };
        QCOMPARE(amount(u"药材费用"_s) + amount(u"制作费用"_s) + amount(u"发货包装费"_s) +
                     amount(u"配送费用"_s),
                 amount(u"合计"_s));
        QVERIFY(total.endsWith(rows.last().section(u'=', 1)));
        w.shoot(u"sheet"_s);
        sheet->confirmButton()->click();

        // WeChat Pay: the code, then the fourth status query finds it paid.
        QTRY_VERIFY(form->onlinePaymentDialog() && form->onlinePaymentDialog()->isOpen());
        OnlinePaymentDialog* payment = form->onlinePaymentDialog();
        QVERIFY(!w.draft().state().patientInfo); // the draft went with the order
        payment->mainButton()->click();
        QTRY_VERIFY(payment->flow().state().started);
        w.shoot(u"payment"_s);
        for (int tick = 1; tick <= 3; ++tick) {
            fire(payment->flow().watchTimer());
            QTRY_VERIFY(payment->flow().watchTimer().isActive());
            QVERIFY(payment->isOpen());
        }
        fire(payment->flow().watchTimer());
        QTRY_COMPARE(w.router.current().name(), routeNames::orderDetail);
        QVERIFY(!payment->isOpen());
        QVERIFY(w.notices.contains(u"支付成功！订单已提交松岭，等待接方"_s));
        QVERIFY(!w.router.current().param(u"id"_s).isEmpty());
        QVERIFY(!form->model().submitting());
    }

    // Editing the patient keeps the address, advice and signature; replacing clears them and
    // keeps the herbs. An age of 150 cannot be typed; 0 is refused under the field.
    void editingAndReplacingThePatient() {
        Workstation w;
        PrescriptionView* form = w.form();
        QVERIFY(form);
        DraftStore& draft = w.draft();
        PatientInfo first;
        first.name = u"林晓"_s;
        first.gender = u"女"_s;
        first.age = 36;
        first.phone = u"13800000001"_s;
        draft.setPatientInfo(withPatientDefaults(first));
        draft.selectDeliveryAddress(addressFromFields(
            {u"林晓"_s, u"13800000001"_s, u"浙江省"_s, u"杭州市"_s, u"西湖区"_s, u"1 号"_s},
            std::nullopt));
        MedicineItem herb;
        herb.id = 100;
        herb.name = u"黄芪"_s;
        herb.dosage = 15;
        draft.addMedicine(herb);
        draft.setMedicalAdvice(u"忌辛辣"_s);
        draft.selectStoredSignature(3, u"/sig/3.png"_s);

        form->openPatient();
        PatientDialog* dialog = form->patientDialog();
        QTRY_VERIFY(dialog->isOpen());
        QVERIFY(dialog->replaceButton()->isVisible());
        typeInto(dialog->ageEdit(), u"150"_s);
        QCOMPARE(dialog->ageEdit()->text(), u"15"_s);
        typeInto(dialog->ageEdit(), u"0"_s);
        typeInto(dialog->nameEdit(), u"林晓晓"_s);
        dialog->saveButton()->click();
        QCOMPARE(dialog->ageError(), u"请输入正确年龄"_s);
        QVERIFY(dialog->isOpen());
        w.shoot(u"patient-errors"_s);
        typeInto(dialog->ageEdit(), u"37"_s);
        dialog->saveButton()->click();
        QVERIFY(!dialog->isOpen());
        QCOMPARE(draft.state().patientInfo->name, u"林晓晓"_s);
        QVERIFY(draft.state().selectedAddress);
        QCOMPARE(draft.state().medicalAdvice, u"忌辛辣"_s);
        QCOMPARE(draft.state().selectedSignatureId, 3);

        form->openPatient();
        dialog->replaceButton()->click();
        QVERIFY(dialog->replaceMode());
        QVERIFY(dialog->nameEdit()->text().isEmpty());
        QCOMPARE(dialog->saveButton()->text(), u"确认更换患者"_s);
        QVERIFY(dialog->replaceNote()->text().contains(u"林晓晓"_s));
        w.shoot(u"patient-replace"_s);
        typeInto(dialog->nameEdit(), u"周文"_s);
        dialog->genderButton(u"男"_s)->click();
        typeInto(dialog->ageEdit(), u"52"_s);
        typeInto(dialog->phoneEdit(), u"13900000002"_s);
        dialog->saveButton()->click();
        QCOMPARE(w.notices.last(), u"已更换患者，请填写本次收货信息、医嘱并签名"_s);
        QCOMPARE(draft.state().patientInfo->name, u"周文"_s);
        QVERIFY(!draft.state().selectedAddress);
        QVERIFY(draft.state().medicalAdvice.isEmpty());
        QVERIFY(!draft.state().selectedSignatureId);
        QCOMPARE(draft.state().selectedMedicines.size(), 1);
        QVERIFY(!form->deliveryCard()->done());
    }

    // The packaging dialog lists the service's packagings and notes a choice that is gone; a
    // second press within the guard opens nothing more.
    // An error shown under a field goes as soon as that field is valid, the others stay; the
    // missing gender is shown under its buttons too.
    void patientErrorsFollowTheirFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("valid");
        QTest::newRow("name") << "name"
                              << "林晓";
        QTest::newRow("age") << "age"
                             << "36";
        QTest::newRow("phone") << "phone"
                               << "13800000001";
    }
    void patientErrorsFollowTheirFields() {
        QFETCH(QString, field);
        QFETCH(QString, valid);
        Workstation w;
        PrescriptionView* form = w.form();
        QVERIFY(form);
        form->openPatient();
        PatientDialog* dialog = form->patientDialog();
        QTRY_VERIFY(dialog->isOpen());
        dialog->saveButton()->click();
        const auto errors = [dialog] {
            return QStringList{dialog->nameError(), dialog->ageError(), dialog->phoneError(),
                               dialog->genderError()};
        };
        QCOMPARE(errors(), (QStringList{u"请填写姓名"_s, u"请输入正确年龄"_s, u"请填写手机号码"_s,
                                        u"请选择性别"_s}));
        QLineEdit* edit = field == u"name"  ? dialog->nameEdit()
                          : field == u"age" ? dialog->ageEdit()
                                            : dialog->phoneEdit();
        typeInto(edit, valid.left(1));
        if (field == u"phone")
            QCOMPARE(dialog->phoneError(), u"请输入正确的手机号码"_s);
        typeInto(edit, valid);
        QStringList expected{u"请填写姓名"_s, u"请输入正确年龄"_s, u"请填写手机号码"_s,
                             u"请选择性别"_s};
        expected[field == u"name" ? 0 : field == u"age" ? 1 : 2].clear();
        QCOMPARE(errors(), expected);
        dialog->genderButton(u"女"_s)->click();
        expected[3].clear();
        QCOMPARE(errors(), expected);
        QVERIFY(dialog->isOpen());
    }

    void packagingChoice() {
        Workstation w;
        PrescriptionView* form = w.form();
        QVERIFY(form);
        DeliveryPackaging gone;
        gone.id = 99;
        gone.name = u"旧礼盒"_s;
        gone.version = 3;
        w.draft().setDeliveryPackaging(gone);
        form->packagingRow()->button()->click();
        QPointer<PackagingDialog> dialog = form->packagingDialog();
        QTRY_VERIFY(dialog->isOpen() && !dialog->loading());
        QCOMPARE(dialog->entries().size(), 3);
        QCOMPARE(dialog->notice(), u"原选择“旧礼盒”已变更或停用，请重新选择。"_s);
        w.shoot(u"packaging"_s);
        dialog->closeModal();
        form->packagingRow()->button()->click();
        QTRY_VERIFY(dialog.isNull()); // not opened again within 250 ms of the last opening
        w.ctx.clock().advanceMs(300);
        form->packagingRow()->button()->click();
        dialog = form->packagingDialog();
        QTRY_VERIFY(dialog->isOpen() && !dialog->loading());
        QTest::keyClick(dialog->entries().at(1), Qt::Key_Space);
        QVERIFY(!dialog->isOpen());
        QCOMPARE(w.draft().state().deliveryPackaging.name, u"精品礼盒"_s);
        QTRY_VERIFY(form->packagingRow()->button()->text().contains(u"¥12.00/单"_s));
    }

    // The form is kept all day: a dialog it opened is deleted once closed, and an opening right
    // after a close gets a new dialog that stays.
    void formDialogsGoOnceClosed() {
        Workstation w;
        PrescriptionView* form = w.form();
        QVERIFY(form);
        form->openPatient();
        QPointer<PatientDialog> first = form->patientDialog();
        QTRY_VERIFY(first->isOpen());
        first->closeModal();
        form->openPatient(); // before the closed one is deleted
        QPointer<PatientDialog> second = form->patientDialog();
        QVERIFY(second != first);
        QTRY_VERIFY(first.isNull());
        QTest::qWait(50);
        QVERIFY(second && second->isOpen());

        form->signatureCard()->openPad(false);
        QPointer<SignaturePadDialog> pad = form->signatureCard()->pad();
        QTRY_VERIFY(pad->isVisible());
        pad->closeModal();
        QTRY_VERIFY(pad.isNull());
    }

    // The form's dialogs go with it at once, however it goes: none is left over what follows.
    void dialogsGoWithTheForm() {
        Workstation w;
        PrescriptionView* form = w.form();
        QVERIFY(form);
        form->openPatient();
        QTRY_VERIFY(form->patientDialog()->isOpen());
        form->signatureCard()->openPad(false);
        const QList<QPointer<QWidget>> dialogs{form->patientDialog(), form->addressDialog(),
                                               form->packagingDialog(), form->confirmSheet(),
                                               form->signatureCard()->pad()};
        delete form;
        for (const QPointer<QWidget>& dialog : dialogs)
            QVERIFY(dialog.isNull());
    }

    // After an unknown outcome the records open narrowed to the patient.
    void recordsOpenForThePatient() {
        Workstation w;
        PrescriptionView* form = w.form();
        QVERIFY(form);
        form->steps().openRecords(u"林晓"_s);
        QTRY_COMPARE(w.router.current().name(), routeNames::records);
        RecordsView* records = nullptr;
        QTRY_VERIFY((records = w.shown<RecordsView>()));
        QCOMPARE(records->searchField()->text(), u"林晓"_s);
        QTRY_COMPARE(w.ctx.app().records().keyword(), std::optional<QString>(u"林晓"_s));
    }

    // Leaving for another page and coming back opens the form again (the signature goes);
    // coming back from its own sub-page changes nothing.
    void comingBack() {
        Workstation w;
        PrescriptionView* form = w.form();
        QVERIFY(form);
        w.draft().selectStoredSignature(3, u"/sig/3.png"_s);
        w.router.push(routeNames::medicineEditor);
        QTRY_VERIFY(w.shown<MedicineEditorView>());
        w.router.back();
        QTRY_VERIFY(form->isVisible());
        QCOMPARE(w.draft().state().selectedSignatureId, 3);
        w.router.push(routeNames::records);
        QTRY_VERIFY(!form->isVisible());
        w.router.push(routeNames::prescription);
        QTRY_VERIFY(form->isVisible());
        QVERIFY(!w.draft().state().selectedSignatureId);
        QTRY_VERIFY(form->showsContent());
    }
};

QTEST_MAIN(TestPrescriptionView)
#include "tst_prescription_view.moc"
