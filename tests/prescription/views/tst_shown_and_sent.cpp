// Every path that changes the draft ends with the card and the confirmation sheet showing exactly
// what the order sends: the form, its option, each herb's dosage, unit and note.
#include "../medicine_editor_fixture.h"
#include "core/feedback.h"
#include "frame/router.h"
#include "prescription/detail_editor.h"
#include "prescription/draft_rules.h"
#include "prescription/prescription_form.h"
#include "prescription/template_service.h"
#include "prescription/views/confirm_sheet.h"
#include "prescription/views/form_cards.h"
#include "workbench/assistant_draft_fill.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

// Three service forms, the paste among them, so that a form taken in its place would show.
const QByteArray kForms =
    R"({"code": 200, "data": [{"name": "汤剂", "processing_options": {"standard": {"label": "标准制作"}}},
       {"name": "膏方"}, {"name": "不代煎"}]})";

const QJsonObject pasteParams{
    {u"auxiliary_type"_s, u"蜂蜜"_s}, {u"packaging"_s, u"瓶装"_s}, {u"package_count"_s, 4}};
const QString usage = u"服用方式：内服\n服用次数：1天2次"_s;

// 当归 at 0.015 g with a note, 黄芪 at 15 g without; each with its dosage as the doctor wrote it.
struct Herb {
    QString name;
    double dosage;
    QString written;
    std::optional<QString> note;
};
const QList<Herb> written{{u"当归"_s, 0.015, u"0.015"_s, u"先煎"_s},
                          {u"黄芪"_s, 15, u"15"_s, std::nullopt}};

PrescriptionTemplate writtenTemplate() {
    PrescriptionTemplate tpl;
    tpl.id = 3;
    tpl.name = u"补气方"_s;
    for (const Herb& herb : written) {
        TemplateItem item;
        item.herb_name = herb.name;
        item.quantity = herb.dosage;
        item.dosage = herb.written;
        item.note = herb.note ? QJsonValue(*herb.note) : QJsonValue(QJsonValue::Null);
        tpl.items.append(item);
    }
    return tpl;
}

struct ShownAndSent : MedicineEditorFixture {
    Feedback feedback;
    QWidget host;

    ShownAndSent() {
        transport().replace("GET", u"/prescription/dosage-forms"_s, FakeTransport::text(kForms));
        transport().on("POST", createPath,
                       FakeTransport::envelope(QJsonObject{{u"prescription_id"_s, 9001},
                                                           {u"payment_required"_s, false}}));
        QCoro::waitFor(store.loadDosageForms());
        store.setPatientInfo(patient(u"林晓"_s));
        host.resize(1000, 800);
    }
    MedicineEditor* editor() {
        return new MedicineEditor(store, ctx.app().prescriptionService(), feedback, &host);
    }
    QList<MedicineItem> lines(qint64 pharmacyId = 1) {
        QList<MedicineItem> items;
        for (const Herb& herb : written) {
            MedicineItem item = line(herb.name, herb.dosage, pharmacyId);
            item.note = herb.note;
            items.append(item);
        }
        return items;
    }
    // The details the doctor saved: the paste, seven doses, the usage.
    void writeDetails() {
        store.setDosageFormWithParams(u"paste"_s, pasteParams);
        store.setDoses(7);
        store.setMedicalAdvice(usage);
    }
    ReorderData earlierOrder() {
        ReorderData data;
        data.patient_name = u"林晓"_s;
        data.patient_gender = u"f"_s;
        data.pharmacy_id = 1;
        data.doses = 7;
        data.dosage_form = u"膏方"_s;
        data.processing_params = pasteParams;
        // The service kept the notes in the advice it was sent.
        data.medical_advice = usage + u"\n当归：先煎"_s;
        QList<ReorderItem> items;
        for (const MedicineItem& herb : lines()) {
            ReorderItem item;
            item.herb_id = herb.id;
            item.herb_name = herb.name;
            item.quantity = herb.dosage;
            item.note = herb.note;
            items.append(item);
        }
        data.items = items;
        return data;
    }
};

// The herb as a row of the sheet and as a chip of the card must show it.
QString sheetRow(const Herb& herb) {
    return herb.name + u'=' + herb.written + u'g' + (herb.note ? u"  "_s + *herb.note : QString());
}
QString chip(const Herb& herb) {
    return herb.name + u' ' + herb.written + u'g' + (herb.note ? u" · "_s + *herb.note : QString());
}

} // namespace

class TestShownAndSent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardAndSheetShowTheBodySent_data() {
        QTest::addColumn<QString>("path");
        for (const char* path :
             {"template apply", "medicine-editor finish", "recognition import", "restore",
              "follow-up", "assistant fill", "pharmacy switch", "detail-editor save"})
            QTest::newRow(path) << QString::fromUtf8(path);
    }
    void cardAndSheetShowTheBodySent() {
        QFETCH(QString, path);
        ShownAndSent s;
        DraftStore& store = s.store;
        if (path == u"template apply") {
            s.writeDetails();
            QVERIFY(waitForValue(store.applyPrescriptionTemplate(writtenTemplate())).isOk());
        } else if (path == u"medicine-editor finish") {
            s.writeDetails();
            MedicineEditor* editor = s.editor();
            QCoro::waitFor(editor->applyTemplate(writtenTemplate()));
            QVERIFY(editor->finish());
        } else if (path == u"recognition import") {
            s.writeDetails();
            QList<RecognizedMedicine> read;
            for (const Herb& herb : written)
                read.append({herb.name, herb.dosage, u"g"_s, herb.note, std::nullopt});
            MedicineEditor* editor = s.editor();
            QVERIFY(QCoro::waitFor(editor->importHerbs(read, false)));
            QVERIFY(editor->finish());
        } else if (path == u"restore") {
            s.writeDetails();
            store.replaceMedicines(s.lines());
            QVERIFY(s.settled());
            const DraftSnapshot kept = store.snapshot();
            store.resetPrescription();
            QVERIFY(waitForValue(store.restore(kept)).isOk());
        } else if (path == u"follow-up") {
            QVERIFY(waitForValue(store.fillFromReorderData(s.earlierOrder())).isOk());
        } else if (path == u"assistant fill") {
            store.resetPrescription(); // the assistant fills an empty draft without asking
            Router router;
            AssistantDraftFill fill(store, s.ctx.app().prescriptionService(), s.feedback, router);
            QJsonArray items;
            for (const Herb& herb : written)
                items.append(QJsonObject{{u"herb_name"_s, herb.name},
                                         {u"quantity"_s, herb.dosage},
                                         {u"note"_s, herb.note ? QJsonValue(*herb.note)
                                                               : QJsonValue(QJsonValue::Null)}});
            QVERIFY(QCoro::waitFor(fill.loadDraft(QJsonObject{{u"patient_name"_s, u"林晓"_s},
                                                              {u"patient_gender"_s, u"女"_s},
                                                              {u"doses"_s, 7},
                                                              {u"dosage_form"_s, u"膏方"_s},
                                                              {u"medical_advice"_s, usage},
                                                              {u"items"_s, items}})));
        } else if (path == u"pharmacy switch") {
            s.writeDetails();
            store.replaceMedicines(s.lines());
            QVERIFY(waitForValue(store.selectPharmacy(secondPharmacy())).isOk());
        } else if (path == u"detail-editor save") {
            store.replaceMedicines(s.lines());
            // An advice that already carries the note, as earlier versions kept it.
            store.setMedicalAdvice(usage + u"\n当归：先煎"_s);
            DetailEditor editor(store, s.ctx.app().prescriptionService(),
                                s.ctx.app().templateService());
            editor.setDosesText(u"7"_s);
            editor.chooseForm(u"paste"_s);
            editor.setChoice(u"auxiliary_type"_s, u"蜂蜜"_s);
            editor.setChoice(u"packaging"_s, u"瓶装"_s);
            editor.setNumberText(u"package_count"_s, u"4"_s);
            QCOMPARE(editor.save(), std::nullopt);
        }
        QVERIFY(s.settled());
        QCOMPARE(brokenFormRule(store.state()), std::nullopt);
        if (!store.state().selectedAddress) // a follow-up without one leaves it to the doctor
            store.selectDeliveryAddress(store.state().addresses.first());
        store.selectStoredSignature(9, u"/sig/9.png"_s);
        QVERIFY(s.settled());

        const PrescriptionForm form(store.state(), FormChoices());
        DetailsCard details;
        details.render(form);
        HerbsCard herbs;
        herbs.render(form);
        const Submission body = store.submissionBody(u"wechat"_s);
        const auto figures = form.sheet(body);
        QVERIFY(figures);
        ConfirmSheet sheet(&s.host);
        sheet.fill(*figures);

        const SubmitResult result =
            waitForValue(store.submitPrescription(9, u"wechat"_s, false, body));
        QVERIFY2(result.success, qPrintable(result.message));
        const QJsonObject sent =
            QJsonDocument::fromJson(
                s.transport().last("POST", createPath)->body.value_or(QByteArray()))
                .object();

        // The form: the card names the key sent, the key resolves to the form sent, the sheet
        // names that form.
        const QString formSent = sent.value(u"dosage_form").toString();
        const QJsonObject params = sent.value(u"processing_params").toObject();
        QCOMPARE(formSent, u"膏方"_s);
        QCOMPARE(params.value(u"dosage_form").toString(), u"paste"_s);
        QCOMPARE(details.lines().value(0), u"膏方  ·  %1付"_s.arg(sent.value(u"doses").toInt()));
        QVERIFY(sheet.rows().contains(u"剂型="_s + formSent));
        QCOMPARE(params.contains(u"processing_option"),
                 sheet.rows().filter(u"制作方式="_s).size() == 1);
        QCOMPARE(details.lines().contains(u"服用方式：内服"_s), true);

        // Every herb: its dosage as sent on the sheet and the card, its note once in the advice.
        const QJsonArray items = sent.value(u"items").toArray();
        QCOMPARE(items.size(), written.size());
        const QString advice = sent.value(u"medical_advice").toString();
        for (qsizetype i = 0; i < written.size(); ++i) {
            const Herb& herb = written.at(i);
            const double quantity = items.at(i).toObject().value(u"quantity").toDouble();
            QCOMPARE(quantity, herb.dosage);
            QVERIFY2(sheet.rows().contains(sheetRow(herb)), qPrintable(sheet.rows().join(u" | ")));
            QVERIFY2(herbs.chips().contains(chip(herb)), qPrintable(herbs.chips().join(u" | ")));
            if (herb.note)
                QCOMPARE(advice.count(herb.name + u'：' + *herb.note), 1);
        }
        QVERIFY(!advice.contains(u"服用方法：当归"_s));
    }
};

QTEST_MAIN(TestShownAndSent)
#include "tst_shown_and_sent.moc"
