#include "prescription/delivery_form.h"
#include "prescription/draft_rules.h"
#include "prescription/patient_form.h"
#include "prescription/prescription_form.h"
#include "prescription/usage_lines.h"

#include <QJsonObject>
#include <QTest>

using namespace hc;
using namespace Qt::StringLiterals;

namespace {

PatientInfo patient() {
    PatientInfo p;
    p.name = u"林晓"_s;
    p.gender = u"女"_s;
    p.age = 36;
    p.phone = u"13800000001"_s;
    return withPatientDefaults(p);
}

PriceCalculation priced(double total, double medicine, double processing, double shipping,
                        double packaging) {
    PriceCalculation c;
    c.totalAmount = total;
    c.medicineTotal = medicine;
    c.processingFee = processing;
    c.shippingFee = shipping;
    c.deliveryPackagingFee = packaging;
    return c;
}

// Everything a submission needs: patient, address, pharmacy, one herb, decoction with its
// option, usage lines, 7 doses, a stored signature and a price.
// The body a submission of the draft sends, as the sheet is drawn from it.
Submission bodyOf(const DraftState& d) {
    return buildSubmission(d, {}, 0, u"wechat"_s);
}

DraftState completeDraft() {
    DraftState d;
    d.patientInfo = patient();
    DeliveryAddress address;
    address.receiverName = u"林晓"_s;
    d.selectedAddress = address;
    Pharmacy pharmacy;
    pharmacy.id = 1;
    pharmacy.name = u"松岭原煎药中心"_s;
    d.selectedPharmacy = pharmacy;
    MedicineItem herb;
    herb.id = 101;
    herb.name = u"黄芪"_s;
    herb.dosage = 15;
    d.selectedMedicines = {herb};
    DosageForm form;
    form.name = u"汤剂"_s;
    form.processingOptions = {{u"standard"_s, QJsonObject{{u"label"_s, u"标准制作"_s}}}};
    d.dosageForm.served = form;
    d.selectedProcessingOption = u"standard"_s;
    d.medicalAdvice = withUsageLines(u"忌辛辣"_s, u"水煎服"_s, u"一日两次"_s);
    d.doses = 7;
    d.selectedSignatureId = 9;
    d.calculation = priced(152, 100, 40, 12, 12);
    return d;
}

} // namespace

class TestPrescriptionForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readinessAndHints_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("completed");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("hint");
        QTest::newRow("complete") << u""_s << 5 << true << u""_s;
        QTest::newRow("no usage") << u"usage"_s << 4 << false
                                  << u"请在开方详情选择服用方式和服用次数"_s;
        QTest::newRow("half a dose") << u"doses"_s << 5 << false << u"请在开方详情中填写付数"_s;
        QTest::newRow("no herbs") << u"herbs"_s << 3 << false << u"请先完善以上信息"_s;
        QTest::newRow("no patient") << u"patient"_s << 4 << false << u"请先完善以上信息"_s;
        QTest::newRow("option missing") << u"option"_s << 4 << true << u""_s;
        QTest::newRow("packaging to choose")
            << u"packaging"_s << 5 << false << u"请先完善以上信息"_s;
        QTest::newRow("unsigned") << u"signature"_s << 4 << true << u""_s;
        QTest::newRow("patent, 14 of 7-day steps") << u"patent"_s << 5 << true << u""_s;
        QTest::newRow("patent, 10 days") << u"patent-10"_s << 4 << false << u"请先完善以上信息"_s;
    }
    void readinessAndHints() {
        QFETCH(QString, change);
        DraftState d = completeDraft();
        if (change == u"usage")
            d.medicalAdvice = u"忌辛辣"_s;
        else if (change == u"doses")
            d.doses = 6.5;
        else if (change == u"herbs")
            d.selectedMedicines.clear();
        else if (change == u"patient")
            d.patientInfo.reset();
        else if (change == u"option")
            d.selectedProcessingOption.reset();
        else if (change == u"packaging")
            d.packagingNeedsSelection = true;
        else if (change == u"signature")
            d.selectedSignatureId.reset();
        else if (change.startsWith(u"patent")) {
            d.middlePatent = MiddlePatent{3, u"逍遥丸"_s, 7, 28};
            d.selectedMedicines.clear();
            d.dosageForm.served.reset();
            d.medicalAdvice.clear();
            d.doses = change == u"patent" ? 14 : 10;
        }
        const PrescriptionForm form(d, {});
        QTEST(form.completedSteps(), "completed");
        QTEST(form.ready(), "ready");
        QTEST(form.payHint(), "hint");
        QCOMPARE(form.submitEnabled(), form.ready());
        QCOMPARE(form.progressText(), u"%1/5 已完成"_s.arg(form.completedSteps()));
    }

    void submitLabelAndOptions_data() {
        QTest::addColumn<bool>("corporate");
        QTest::addColumn<bool>("patientPayment");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("submitting");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("options");
        QTest::newRow("wechat") << false << false << u"wechat"_s << false << u"提交处方订单"_s
                                << u"确认并支付"_s << 2;
        QTest::newRow("delegate") << false << true << u"delegate"_s << false
                                  << u"提交并发送给患者付款"_s << u"确认并生成支付链接"_s << 3;
        QTest::newRow("corporate") << true << false << u"alipay"_s << false
                                   << u"提交处方（免支付）"_s << u"确认提交"_s << 2;
        QTest::newRow("submitting")
            << false << false << u"wechat"_s << true << u"正在提交…"_s << u"确认并支付"_s << 2;
    }
    void submitLabelAndOptions() {
        QFETCH(bool, submitting);
        FormChoices choices;
        choices.corporate = qstrcmp(QTest::currentDataTag(), "corporate") == 0;
        QFETCH(bool, patientPayment);
        QFETCH(QString, method);
        choices.patientPayment = patientPayment;
        choices.method = method;
        choices.submitting = submitting;
        const DraftState d = completeDraft();
        const PrescriptionForm form(d, choices);
        QTEST(form.submitLabel(), "label");
        QTEST(form.sheet(bodyOf(d))->confirmText, "confirm");
        QTEST(int(form.paymentOptions().size()), "options");
        QCOMPARE(form.paymentOptions().first().label,
                 patientPayment ? u"患者支付"_s : u"微信支付"_s);
        QCOMPARE(form.submitEnabled(), !submitting);
    }

    // The sheet's lines add up to its total, whatever coefficient shows the medicine fee; when
    // the coefficient shows more than the order costs, one more line says what will be charged.
    void amountsAddUp_data() {
        QTest::addColumn<double>("coefficient");
        QTest::addColumn<bool>("real");
        QTest::addColumn<bool>("corporate");
        QTest::addColumn<double>("medicine");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("charged"); // -1: no such line
        QTest::newRow("plain") << 1.0 << false << false << 100.0 << 152.0 << -1.0;
        QTest::newRow("marked up") << 1.25 << false << false << 125.0 << 177.0 << 152.0;
        QTest::newRow("real price") << 1.25 << true << false << 100.0 << 152.0 << -1.0;
        QTest::newRow("marked up, nothing to pay")
            << 1.25 << false << true << 125.0 << 177.0 << -1.0;
    }
    void amountsAddUp() {
        QFETCH(double, coefficient);
        QFETCH(bool, real);
        QFETCH(bool, corporate);
        FormChoices choices;
        choices.coefficient = coefficient;
        choices.showRealPrice = real;
        choices.corporate = corporate;
        const DraftState d = completeDraft();
        const PrescriptionForm form(d, choices);
        const SheetFigures sheet = *form.sheet(bodyOf(d));
        QTEST(sheet.medicineFee, "medicine");
        QTEST(sheet.total, "total");
        QCOMPARE(*form.shownProcessingFee(), 28.0);
        QCOMPARE(sheet.processingFee, 28.0);
        QCOMPARE(sheet.packagingFee, 12.0);
        QCOMPARE(qRound64((sheet.medicineFee + sheet.processingFee + sheet.packagingFee +
                           sheet.shippingFee) *
                          100),
                 qRound64(sheet.total * 100));
        QTEST(sheet.chargedTotal.value_or(-1), "charged");
    }

    // "N味" counts the lines that are sent: lines of one herb go as one.
    void sheetCountsTheLinesSent() {
        DraftState d = completeDraft();
        MedicineItem again = d.selectedMedicines.first();
        again.dosage = 5;
        MedicineItem other = again;
        other.id = 102;
        other.name = u"当归"_s;
        d.selectedMedicines.append(again);
        d.selectedMedicines.append(other);
        QCOMPARE(PrescriptionForm(d, FormChoices()).sheet(bodyOf(d))->herbCount, 2);
    }

    // The sheet names the form that is sent by the catalogue's name: a known key is never shown,
    // anything else stands as sent.
    void sheetNamesTheFormSent_data() {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("shown");
        QTest::newRow("catalogue key") << u"decoction"_s << u"汤剂"_s;
        QTest::newRow("service name") << u"膏方"_s << u"膏方"_s;
        QTest::newRow("unknown") << u"古法丸"_s << u"古法丸"_s;
    }
    void sheetNamesTheFormSent() {
        QFETCH(QString, served);
        DraftState d = completeDraft();
        d.dosageForm.served->name = served;
        const Submission body = bodyOf(d);
        QCOMPARE(body.dosageForm, served);
        QTEST(PrescriptionForm(d, FormChoices()).sheet(body)->dosageForm, "shown");
    }

    // Before the whole order is priced only the medicine fee shows; the calculation's own
    // coefficient wins over the doctor's.
    void medicineFeeAlone() {
        DraftState d = completeDraft();
        d.calculation.reset();
        PriceCalculation medicines = priced(80, 80, 0, 0, 0);
        medicines.priceMultiplier = 1.5;
        d.medicineCalculation = medicines;
        FormChoices choices;
        choices.coefficient = 2;
        const PrescriptionForm form(d, choices);
        QCOMPARE(*form.shownMedicineFee(), 120.0);
        QVERIFY(!form.shownAmounts());
        QVERIFY(!form.shownProcessingFee());
        QVERIFY(!form.sheet(bodyOf(d)));
        QVERIFY(!form.submitEnabled());
    }

    void ageAndPhoneFilters_data() {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("phone");
        QTest::newRow("digits kept") << u"3"_s << u"36"_s << u"36"_s << u"36"_s;
        QTest::newRow("letters dropped") << u""_s << u"4a5"_s << u"45"_s << u"45"_s;
        QTest::newRow("149 allowed") << u"14"_s << u"149"_s << u"149"_s << u"149"_s;
        QTest::newRow("150 refused") << u"15"_s << u"150"_s << u"15"_s << u"150"_s;
        QTest::newRow("fourth digit cut") << u"12"_s << u"1234"_s << u"123"_s << u"1234"_s;
        QTest::newRow("phone cut at 11")
            << u""_s << u"138-0000-0000-9"_s << u"138"_s << u"13800000000"_s;
    }
    void ageAndPhoneFilters() {
        QFETCH(QString, previous);
        QFETCH(QString, typed);
        QTEST(filterPhoneInput(typed), "phone");
        QTEST(filterAgeInput(previous, typed), "age");
    }

    void patientChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("ageError");
        QTest::addColumn<QString>("phoneError");
        QTest::newRow("fine") << u"林晓"_s << u"36"_s << u"13800000001"_s << u""_s << u""_s
                              << u""_s;
        QTest::newRow("age 0") << u"林晓"_s << u"0"_s << u"13800000001"_s << u""_s
                               << u"请输入正确年龄"_s << u""_s;
        QTest::newRow("all blank") << u"  "_s << u""_s << u""_s << u"请填写姓名"_s
                                   << u"请输入正确年龄"_s << u"请填写手机号码"_s;
        QTest::newRow("age 150, short phone")
            << u"林晓"_s << u"150"_s << u"1380000"_s << u""_s << u"年龄不能超过149岁"_s
            << u"请输入正确的手机号码"_s;
    }
    void patientChecks() {
        PatientFields fields;
        QFETCH(QString, name);
        QFETCH(QString, age);
        QFETCH(QString, phone);
        fields.name = name;
        fields.age = age;
        fields.phone = phone;
        const PatientFieldErrors errors = checkPatientFields(fields);
        QTEST(errors.name, "nameError");
        QTEST(errors.age, "ageError");
        QTEST(errors.phone, "phoneError");
    }

    // Editing keeps the patient's other fields; replacing starts from nothing.
    void patientRecordKeepsOrDropsTheRest() {
        PatientInfo current = patient();
        current.caseNumber = u"C-12"_s;
        PatientFields fields = PatientFields::fromPatient(current);
        QCOMPARE(fields.age, u"36"_s);
        fields.name = u" 林晓晓 "_s;
        const PatientInfo edited = patientFromFields(fields, current);
        QCOMPARE(edited.name, u"林晓晓"_s);
        QCOMPARE(edited.caseNumber, u"C-12"_s);
        QCOMPARE(edited.age, 36.0);
        const PatientInfo replaced = patientFromFields(fields, std::nullopt);
        QCOMPARE(replaced.caseNumber, u""_s);
        QCOMPARE(replaced.department, u"中医科"_s);
    }

    // "送至患者" after "送至诊所" empties the clinic's address and fills the patient's name and
    // phone; the patient's own address stays.
    void deliverToThePatient_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("after the clinic") << u"clinic"_s << true;
        QTest::newRow("someone else's") << u"other"_s << true;
        QTest::newRow("the patient's own") << u"own"_s << false;
        QTest::newRow("empty form") << u"empty"_s << false;
    }
    void deliverToThePatient() {
        QFETCH(QString, start);
        ClinicInfo clinic;
        clinic.clinicName = u"禾川中医诊所"_s;
        clinic.phone = u"13900000000"_s;
        clinic.province = u"浙江省"_s;
        clinic.city = u"杭州市"_s;
        clinic.district = u"西湖区"_s;
        clinic.detailAddress = u"文三路 1 号"_s;
        DeliveryFields fields;
        if (start == u"clinic") {
            fields = DeliveryFields::fromClinic(clinic);
        } else if (start != u"empty") {
            fields = {start == u"own" ? patient().name : u"王敏"_s,
                      patient().phone,
                      u"北京市"_s,
                      u"北京市"_s,
                      u"东城区"_s,
                      u"东华门大街 1 号"_s};
        } else {
            fields.receiver = patient().name;
            fields.phone = patient().phone;
        }
        const PatientDelivery result = deliverToPatient(fields, patient(), {clinic});
        QTEST(result.cleared, "cleared");
        QCOMPARE(result.fields.receiver, patient().name);
        QCOMPARE(result.fields.phone, patient().phone);
        QCOMPARE(result.fields.detail.isEmpty(), result.cleared || start == u"empty");
        QCOMPARE(regionComplete(result.fields), !result.cleared && start != u"empty");
    }

    void deliveryChecks() {
        DeliveryFields fields{u" "_s, u"1380000000"_s, {}, {}, {}, u"  "_s};
        DeliveryFieldErrors errors = checkDeliveryFields(fields);
        QCOMPARE(errors.receiver, u"请填写收货人"_s);
        QCOMPARE(errors.phone, u"请输入正确的手机号码"_s);
        QCOMPARE(errors.detail, u"请输入详细地址"_s);
        fields = {u" 林晓 "_s, u"13800000001"_s, u"北京市"_s, u"北京市"_s, {}, u" 1 号 "_s};
        QVERIFY(!checkDeliveryFields(fields).any());
        QVERIFY(!regionComplete(fields));
        DeliveryAddress current;
        current.id = 8;
        current.isDefault = true;
        const DeliveryAddress address = addressFromFields(fields, current);
        QCOMPARE(address.id, 8);
        QVERIFY(address.isDefault);
        QCOMPARE(address.receiverName, u"林晓"_s);
        QCOMPARE(address.detailAddress, u"1 号"_s);
    }
};

QTEST_GUILESS_MAIN(TestPrescriptionForm)
#include "tst_prescription_form.moc"
