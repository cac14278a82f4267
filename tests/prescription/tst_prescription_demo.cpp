#include "demo/demo_switches.h"
#include "prescription/clinic_service.h"
#include "prescription/delivery_packaging_service.h"
#include "prescription/prescription_service.h"
#include "prescription/signature_drawing.h"
#include "settings/region_data.h"
#include "support/demo_context.h"

#include <QTest>

using namespace hc;

namespace {

class Fixture {
public:
    // Obtaining the region table starts its load; let it end before the context goes.
    ~Fixture() { QCoro::waitFor(context.app().regions().ready()); }

    test::DemoContext context;
    PrescriptionService service{context.app().service(), context.app().regions()};
};

MedicineItem line(qint64 id, double dosage) {
    MedicineItem item;
    item.id = id;
    item.dosage = dosage;
    return item;
}

} // namespace

class TestPrescriptionDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogues() {
        Fixture f;
        const QList<Pharmacy> pharmacies = QCoro::waitFor(f.service.getPharmacies());
        QCOMPARE(pharmacies.size(), 2);
        QCOMPARE(pharmacies[0].code, QStringLiteral("SL01"));
        QVERIFY(pharmacies[0].isDefault);
        QCOMPARE(pharmacies[1].name, QStringLiteral("禾川中药房（二七店）"));

        const QList<DosageForm> forms = QCoro::waitFor(f.service.getDosageForms());
        QCOMPARE(forms.size(), 11);
        QCOMPARE(forms[0].name, QStringLiteral("decoction"));
        QCOMPARE(forms[0].processingOptions.value(u"standard")[u"label"].toString(),
                 QStringLiteral("标准制作"));

        DeliveryPackagingService packagingService(f.context.app().service());
        const auto packagings = QCoro::waitFor(packagingService.load());
        QCOMPARE(packagings.value().size(), 3);
        QCOMPARE(packagingFeeText(packagings.value()[2].fee), QStringLiteral("¥3.50/单"));

        ClinicService clinics(f.context.app().service());
        QCOMPARE(QCoro::waitFor(clinics.getClinicInfo())->clinicName,
                 QStringLiteral("禾川中医诊所"));
    }

    void search() {
        Fixture f;
        const auto exact = QCoro::waitFor(f.service.searchExact(QStringLiteral("白术"), 2));
        QCOMPARE(exact.value().size(), 1);
        QCOMPARE(exact.value()[0].id, qint64(102));
        QCOMPARE(exact.value()[0].pharmacyName, QStringLiteral("禾川中药房（二七店）"));
        const auto keyword = QCoro::waitFor(f.service.searchMedicines(QStringLiteral("草"), 1));
        QCOMPARE(keyword.value().size(), 1);
        QCOMPARE(keyword.value()[0].name, QStringLiteral("甘草"));
        QVERIFY(
            QCoro::waitFor(f.service.searchMedicines(QStringLiteral("黄"), 99)).value().isEmpty());

        RecognizedMedicine recognized;
        recognized.name = QStringLiteral("黄芪（打碎）");
        recognized.dosage = 0.015;
        recognized.unit = QStringLiteral("kg");
        const auto match = QCoro::waitFor(matchRecognizedHerbs(f.service, {recognized}, 1));
        QCOMPARE(match.value().matched.size(), 1);
        QCOMPARE(match.value().matched[0].dosage, 15.0);
    }

    void calculation() {
        Fixture f;
        CalculationRequest request;
        request.pharmacyId = 1;
        request.dosageForm = QStringLiteral("decoction");
        request.doses = 7;
        request.items = {line(100, 10), line(999, 5)};
        request.deliveryPackaging = DeliveryPackaging{1, QStringLiteral("精品礼盒"), 12, 1};
        const auto calc = QCoro::waitFor(f.service.calculatePrescription(request));
        QVERIFY(calc);
        // (0.12 × 10 + 0.1 × 5) × 7 doses; 3 × 7 production; 12 packaging; 12 shipping.
        QCOMPARE(calc.value().medicineTotal, 11.9);
        QCOMPARE(calc.value().processingFee, 33.0);
        QCOMPARE(calc.value().deliveryPackagingFee, 12.0);
        QCOMPARE(calc.value().totalAmount, 56.9);
        QCOMPARE(calc.value().processingDetails.size(), 3);
        QCOMPARE(calc.value().processingDetails[0].value, QStringLiteral("105g"));
        QCOMPARE(calc.value().processingDetails[1].value, QStringLiteral("14袋"));
        QCOMPARE(calc.value().processingDetails[2].value, QStringLiteral("¥21.00"));

        request.dosageForm = QStringLiteral("paste");
        request.deliveryPackaging = DeliveryPackaging{1, QStringLiteral("精品礼盒"), 12, 0};
        QCOMPARE(QCoro::waitFor(f.service.calculatePrescription(request)).value().processingFee,
                 120.0);
    }

    void submission_data() {
        QTest::addColumn<bool>("corporate");
        QTest::newRow("own doctor") << false;
        QTest::newRow("corporate doctor") << true;
    }
    void submission() {
        QFETCH(bool, corporate);
        Fixture f;
        if (corporate)
            f.context.preferences().set(demo::switchKeys::corporate, QStringLiteral("1"));
        Submission s;
        s.medicines = {line(100, 10), line(101, 6)};
        s.patientInfo.name = QStringLiteral("李四");
        s.deliveryAddress.province = QStringLiteral("河南省");
        s.deliveryAddress.city = QStringLiteral("郑州市");
        s.deliveryAddress.district = QStringLiteral("二七区");
        s.pharmacyId = 1;
        s.doses = 7;
        s.medicalAdvice = QStringLiteral("服用方式：内服\n服用次数：1天2次");
        const SubmitResult result = QCoro::waitFor(f.service.submitPrescription(s));
        QVERIFY(result.success);
        QVERIFY(result.orderId >= 9000 && result.orderId <= 9899);
        QCOMPARE(result.paymentRequired, !corporate);
        QCOMPARE(result.isCorporateOrder, corporate);
        QVERIFY(result.totalAmount.value_or(0) > 0);
    }

    void signatures() {
        Fixture f;
        QCOMPARE(QCoro::waitFor(f.service.getDoctorSignatures()).size(), 2); // the samples
        const auto refused =
            QCoro::waitFor(f.service.createDoctorSignature(QStringLiteral("not a picture")));
        QVERIFY(!refused.success);
        QCOMPARE(refused.message, QStringLiteral("签名图片格式不正确"));
        const auto broken = QCoro::waitFor(
            f.service.createDoctorSignature(QStringLiteral("data:image/png;base64,iVBORw0KGgo=")));
        QVERIFY(!broken.success);
        const auto saved = QCoro::waitFor(f.service.createDoctorSignature(
            renderSignaturePng({QPointF(0.2, 0.5), QPointF(0.8, 0.5), std::nullopt}).value()));
        QVERIFY(saved.success);
        const QList<QJsonObject> stored = QCoro::waitFor(f.service.getDoctorSignatures());
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[0].value(u"id"), saved.data.value(u"id"));
    }
};

QTEST_GUILESS_MAIN(TestPrescriptionDemo)
#include "tst_prescription_demo.moc"
