#include "draft_fixture.h"

#include "core/json_member_order.h"

#include <QCoroTask>
#include <QJsonDocument>

using namespace hc;
using namespace Qt::Literals::StringLiterals;
using test::DraftFixture;
using test::FakeTransport;

namespace {

QJsonObject bodyOf(const HttpRequest* request) {
    return request && request->body ? QJsonDocument::fromJson(*request->body).object()
                                    : QJsonObject();
}

// The service lists "standard" before "fine"; sorted by name "fine" would come first.
const QByteArray kFormsOutOfAlphabeticalOrder =
    "{\"code\": 200, \"data\": [{\"name\": \"汤剂\", \"processing_options\": "
    "{\"standard\": {\"label\": \"标准制作\"}, \"fine\": {\"label\": \"精细制作\"}}}, "
    "{\"name\": \"不代煎\"}]}";

DeliveryPackaging giftBox() {
    DeliveryPackaging packaging;
    packaging.id = 4;
    packaging.name = QStringLiteral("精品礼盒");
    packaging.fee = 12;
    packaging.version = 3;
    return packaging;
}

} // namespace

class TestDraftRequests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memberOrderAsWritten_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("members");
        QTest::newRow("top level") << u"{\"b\": 1, \"a\": [true, null], \"c\": \"x\"}"_s
                                   << QStringList() << QStringList{u"b"_s, u"a"_s, u"c"_s};
        QTest::newRow("inside a list")
            << u"{\"data\": [{}, {\"z\": {\"y\": 1, \"x\": 2}}]}"_s
            << QStringList{u"data"_s, u"1"_s, u"z"_s} << QStringList{u"y"_s, u"x"_s};
        QTest::newRow("escaped names, repeated name once")
            << u"{\"\\u5de5\": 1, \"a\\\"b\": 2, \"\\u5de5\": 3}"_s << QStringList()
            << QStringList{u"工"_s, u"a\"b"_s};
        QTest::newRow("not an object there")
            << u"{\"a\": [1, 2]}"_s << QStringList{u"a"_s} << QStringList();
        QTest::newRow("malformed") << u"{\"a\": 1, \"b\" 2}"_s << QStringList() << QStringList();
        QTest::newRow("trailing text") << u"{\"a\": 1} x"_s << QStringList() << QStringList();
    }
    void memberOrderAsWritten() {
        QFETCH(QString, text);
        QFETCH(QStringList, path);
        QFETCH(QStringList, members);
        QCOMPARE(JsonMemberOrder::read(text).at(path), members);
    }

    void firstProcessingOptionIsTheServicesFirst() {
        DraftFixture f;
        f.transport().replace("GET", QStringLiteral("/prescription/dosage-forms"),
                              FakeTransport::text(kFormsOutOfAlphabeticalOrder));
        f.initialize();
        const DraftState& s = f.store.state();
        QCOMPARE(s.dosageForm.served->processingOptionKeys,
                 (QStringList{QStringLiteral("standard"), QStringLiteral("fine")}));
        QCOMPARE(s.selectedProcessingOption, QStringLiteral("standard"));
        f.store.setDosageFormWithParams(QStringLiteral("raw"), {}); // 不代煎: no options
        QCOMPARE(s.dosageForm.served->name, QStringLiteral("不代煎"));
        QVERIFY(!s.selectedProcessingOption);
        f.store.setDosageFormWithParams(QStringLiteral("decoction"), {});
        QCOMPARE(s.dosageForm.served->name, QStringLiteral("汤剂"));
        QCOMPARE(s.selectedProcessingOption, QStringLiteral("standard"));
    }

    // What the doctor set in the draft is what the price and the order are asked for.
    void calculationAndSubmissionCarryTheDraft() {
        DraftFixture f;
        f.transport().replace("GET", QStringLiteral("/prescription/dosage-forms"),
                              FakeTransport::text(kFormsOutOfAlphabeticalOrder));
        f.priceEverything();
        f.transport().on(
            "POST", test::createPath,
            FakeTransport::envelope(QJsonObject{{QStringLiteral("prescription_id"), 9001},
                                                {QStringLiteral("total_amount"), 100},
                                                {QStringLiteral("payment_required"), false}}));
        f.initialize();
        f.store.setPatientInfo(test::patient(QStringLiteral("李芳")));
        f.store.setDeliveryPackaging(giftBox());
        f.store.setDosageFormWithParams(
            QStringLiteral("decoction"),
            {{QStringLiteral("package_volume"), QStringLiteral("200")}});
        f.store.addMedicine(test::herb(101, QStringLiteral("当归"), 9));
        f.store.setDoses(7);
        f.store.setMedicalAdvice(QStringLiteral("服用方式：水煎服\n服用次数：每日两次"));
        QVERIFY(f.settled());

        const QJsonObject params{{QStringLiteral("dosage_form"), QStringLiteral("decoction")},
                                 {QStringLiteral("package_volume"), QStringLiteral("200")},
                                 {QStringLiteral("processing_option"), QStringLiteral("standard")}};
        const QJsonObject calc = bodyOf(f.transport().last("POST", test::calculatePath));
        QCOMPARE(calc.value(u"dosage_form"), QJsonValue(QStringLiteral("汤剂")));
        QCOMPARE(calc.value(u"processing_params"), QJsonValue(params));
        QCOMPARE(calc.value(u"receiver_address"),
                 QJsonValue(QStringLiteral("北京市北京市东城区东华门大街1号")));
        QCOMPARE(calc.value(u"delivery_packaging_id"), QJsonValue(4));
        QCOMPARE(calc.value(u"delivery_packaging_version"), QJsonValue(3));
        QCOMPARE(calc.value(u"pharmacy_id"), QJsonValue(1));
        QCOMPARE(calc.value(u"doses"), QJsonValue(7));

        const SubmitResult result = test::waitForValue(f.store.submitPrescription(55));
        QVERIFY2(result.success, qPrintable(result.message));
        const QJsonObject order = bodyOf(f.transport().last("POST", test::createPath));
        QCOMPARE(order.value(u"dosage_form"), QJsonValue(QStringLiteral("汤剂")));
        QCOMPARE(order.value(u"processing_params"), QJsonValue(params));
        QCOMPARE(order.value(u"detailed_address"), QJsonValue(QStringLiteral("东华门大街1号")));
        QCOMPARE(order.value(u"receiver_province"), QJsonValue(QStringLiteral("北京市")));
        QCOMPARE(order.value(u"receiver_county"), QJsonValue(QStringLiteral("东城区")));
        QCOMPARE(order.value(u"receiver_name"), QJsonValue(QStringLiteral("王敏")));
        QCOMPARE(order.value(u"delivery_packaging_id"), QJsonValue(4));
        QCOMPARE(order.value(u"delivery_packaging_version"), QJsonValue(3));
        QCOMPARE(order.value(u"doses"), QJsonValue(7));
        QCOMPARE(order.value(u"doctor_signature_id"), QJsonValue(55));
        QCOMPARE(order.value(u"patient_name"), QJsonValue(QStringLiteral("李芳")));
    }
};

QTEST_GUILESS_MAIN(TestDraftRequests)
#include "tst_draft_requests.moc"
