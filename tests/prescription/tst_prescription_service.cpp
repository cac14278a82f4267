/*
 * Tests for PrescriptionService and its neighbouring services, all run against a FakeTransport.
 * Each test builds a Fixture, scripts replies for method and path pairs, and waits on the
 * service's coroutine with QCoro::waitFor. It then checks both the returned result and the
 * requests the transport recorded: query items, JSON bodies and timeouts. The _data slots feed
 * replies and expected messages into one shared test body. The helpers build a herbal Submission
 * and a Zhengzhou address that several tests reuse.
 */
#include "core/storage_keys.h"
#include "prescription/clinic_service.h"
#include "prescription/delivery_packaging_service.h"
#include "prescription/prescription_service.h"
#include "prescription/region_codes.h"
#include "settings/region_data.h"
#include "support/test_context.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

using namespace hc;
using hc::test::FakeTransport;
using hc::test::TestContext;

namespace {

// Yields an empty object when there is no request or no body, so tests can read keys without
// guarding. A body that is not a JSON object also parses to an empty object.
QJsonObject bodyOf(const HttpRequest* request) {
    return request && request->body ? QJsonDocument::fromJson(*request->body).object()
                                    : QJsonObject();
}

// Reads the query string of the recorded URL, so tests check parameters by name rather than by
// their position in the URL.
QUrlQuery queryOf(const HttpRequest& request) {
    return QUrlQuery(QUrl(request.url));
}

// Builds a drug line with only an id, a name and a dosage. Id 0 and dosage 0 are the values the
// refusal rows use to mark a line as unmatched or empty.
MedicineItem line(qint64 id, double dosage, const QString& name = QStringLiteral("黄芪")) {
    MedicineItem item;
    item.id = id;
    item.name = name;
    item.dosage = dosage;
    return item;
}

// Province and city are fixed to ones the region table knows. Passing a district the table lacks
// is how the tests force region matching to fail.
DeliveryAddress zhengzhou(const QString& district = QStringLiteral("二七区")) {
    DeliveryAddress address;
    address.receiverName = QStringLiteral("张三");
    address.phone = QStringLiteral("13800000000");
    address.province = QStringLiteral("河南省");
    address.city = QStringLiteral("郑州市");
    address.district = district;
    address.detailAddress = QStringLiteral("大学路1号");
    return address;
}

// Id 101 appears twice (6 and 3) beside 102 at 9. The body tests expect two sent items, the first
// with quantity 9.
Submission herbalSubmission() {
    Submission s;
    s.medicines = {line(101, 6), line(102, 9, QStringLiteral("白术")), line(101, 3)};
    // The note comes back as an extra "白术：后下" line appended to medical_advice in submissionBody.
    s.medicines[1].note = QStringLiteral("后下");
    s.patientInfo.name = QStringLiteral("李四");
    s.patientInfo.gender = QStringLiteral("女");
    s.patientInfo.age = 42;
    s.patientInfo.syndrome = QStringLiteral("气虚");
    // Defaults are applied here, before submission, so the body can carry fields the test never
    // set, such as department.
    s.patientInfo = withPatientDefaults(s.patientInfo);
    s.deliveryAddress = zhengzhou();
    s.pharmacyId = 1;
    s.doctorSignatureId = 7;
    s.dosageForm = QStringLiteral("decoction");
    s.doses = 7;
    s.processingParams = QJsonObject{{QStringLiteral("dosage_form"), QStringLiteral("decoction")}};
    // The labelled "服用方式" and "服用次数" lines are read into decoction_method and usage_frequency. An
    // advice text without the frequency line is refused before anything is sent.
    s.medicalAdvice = QStringLiteral("服用方式：内服\n服用次数：1天2次\n忌生冷");
    return s;
}

class Fixture {
public:
    // Obtaining the region table starts its load; let it end before the context goes.
    ~Fixture() { QCoro::waitFor(context.app().regions().ready()); }

    // Declared before service so it is constructed first; the service is built from the context's
    // service layer and region table.
    TestContext context;
    PrescriptionService service{context.app().service(), context.app().regions()};
    FakeTransport& transport() { return context.transport(); }
};

} // namespace

// Registers the types so addColumn and QFETCH can carry Submission and Reply values through the
// data-driven rows.
Q_DECLARE_METATYPE(hc::Submission)
Q_DECLARE_METATYPE(hc::test::FakeTransport::Reply)

class TestPrescriptionService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void search() {
        Fixture f;
        // A keyword that is only spaces returns an empty success without any request, as the zero
        // sent count that follows confirms.
        QVERIFY(QCoro::waitFor(f.service.searchMedicines(QStringLiteral("  "), 1, true))
                    .value()
                    .isEmpty());
        QCOMPARE(f.transport().sent().size(), 0);

        const QString path = QStringLiteral("/prescription/medicines/search");
        f.transport().on(
            "GET", path,
            FakeTransport::envelope(QJsonObject{
                {QStringLiteral("list"),
                 QJsonArray{QJsonObject{{QStringLiteral("id"), 101},
                                        {QStringLiteral("name"), QStringLiteral("黄芪")}}}}}));
        // Scripts are queues whose last reply repeats: the failure answers every later search.
        f.transport().on("GET", path,
                         FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("")));
        // The first scripted reply is consumed here. The recorded query shows the exact search
        // pins keyword, pharmacy_id, exact_name=true and page_size=2.
        const auto hits = QCoro::waitFor(f.service.searchExact(QStringLiteral("黄芪"), 12));
        QCOMPARE(hits.value().constFirst().id, qint64(101));
        const QUrlQuery query = queryOf(f.transport().sent().last());
        QCOMPARE(query.queryItemValue(QStringLiteral("keyword")), QStringLiteral("黄芪"));
        QCOMPARE(query.queryItemValue(QStringLiteral("pharmacy_id")), QStringLiteral("12"));
        QCOMPARE(query.queryItemValue(QStringLiteral("exact_name")), QStringLiteral("true"));
        QCOMPARE(query.queryItemValue(QStringLiteral("page_size")), QStringLiteral("2"));

        // The repeated 500 reply carries an empty message, so the exact search fails with the
        // service's own fallback text.
        const auto failed =
            QCoro::waitFor(f.service.searchMedicines(QStringLiteral("黄芪"), 12, true));
        QCOMPARE(failed.failure().message, QStringLiteral("药库查询失败，请重试"));
        // The same 500 reply that failed the exact search comes back here as an empty success.
        // Only the exact search surfaces the failure.
        const auto normal = QCoro::waitFor(f.service.searchMedicines(QStringLiteral("黄芪"), 12));
        QVERIFY(normal && normal.value().isEmpty());
        QVERIFY(!queryOf(f.transport().sent().last()).hasQueryItem(QStringLiteral("exact_name")));
    }

    void calculationBody() {
        Fixture f;
        f.transport().on(
            "POST", QStringLiteral("/prescription/calculate"),
            FakeTransport::envelope(QJsonObject{{QStringLiteral("total_amount"), 88.5},
                                                {QStringLiteral("medicine_total"), 60}}));
        CalculationRequest request;
        request.pharmacyId = 1;
        request.dosageForm = QStringLiteral("decoction");
        request.doses = 7;
        // Id 101 is given twice (6 and 3). The body check below expects two items, the first with
        // quantity 9.
        request.items = {line(101, 6), line(101, 3), line(102, 9)};
        request.province = QStringLiteral("河南省");
        request.city = QStringLiteral("郑州市");
        request.district = QStringLiteral("二七区");
        request.cityCode = QStringLiteral("given");
        const auto calc = QCoro::waitFor(f.service.calculatePrescription(request));
        QVERIFY(calc);
        QCOMPARE(calc.value().totalAmount, 88.5);
        QCOMPARE(calc.value().medicineTotal, 60.0);

        const HttpRequest* sent =
            f.transport().last("POST", QStringLiteral("/prescription/calculate"));
        // Calculation requests carry a 20 000 ms timeout, set by the service rather than the
        // request.
        QCOMPARE(sent->timeoutMs, 20000);
        const QJsonObject body = bodyOf(sent);
        // Neither packaging nor processing params were set, so the body sends 0 and an empty
        // object instead of leaving the keys out.
        QCOMPARE(body.value(u"delivery_packaging_id"), QJsonValue(0));
        QCOMPARE(body.value(u"processing_params"), QJsonValue(QJsonObject()));
        QCOMPARE(body.value(u"items").toArray().size(), 2);
        QCOMPARE(body.value(u"items")[0][u"quantity"], QJsonValue(9));
        // The province and district codes are looked up from the region table by name. The city
        // code given on the request ("given") is sent unchanged rather than replaced.
        QCOMPARE(body.value(u"province_code"), QJsonValue(QStringLiteral("41")));
        QCOMPARE(body.value(u"city_code"), QJsonValue(QStringLiteral("given")));
        QCOMPARE(body.value(u"district_code"), QJsonValue(QStringLiteral("410103")));
    }

    // Each row gives one reply and the expected outcome. A code 408 inside the envelope counts as
    // a time-out just as a transport time-out does. A negative or missing total_amount is reported
    // as incomplete. Array data, or a refusal with empty text, falls back to "远程计算失败", while a
    // refusal with text keeps that text.
    void calculationOutcome_data() {
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<QString>("message");
        QTest::newRow("408 code") << FakeTransport::envelope(QJsonValue(), 408,
                                                             QStringLiteral("busy"))
                                  << true << QString();
        QTest::newRow("transport time-out") << FakeTransport::timeout() << true << QString();
        QTest::newRow("negative total")
            << FakeTransport::envelope(QJsonObject{{QStringLiteral("total_amount"), -1}}) << false
            << QStringLiteral("费用计算结果不完整，请重新计算");
        QTest::newRow("missing total") << FakeTransport::envelope(QJsonObject{}) << false
                                       << QStringLiteral("费用计算结果不完整，请重新计算");
        QTest::newRow("list data")
            << FakeTransport::envelope(QJsonArray{}) << false << QStringLiteral("远程计算失败");
        QTest::newRow("refused") << FakeTransport::envelope(QJsonValue(), 400,
                                                            QStringLiteral("药房已停业"))
                                 << false << QStringLiteral("药房已停业");
        QTest::newRow("refused without text")
            << FakeTransport::envelope(QJsonValue(), 400, QStringLiteral("")) << false
            << QStringLiteral("远程计算失败");
    }
    void calculationOutcome() {
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(bool, timedOut);
        QFETCH(QString, message);
        Fixture f;
        f.transport().on("POST", QStringLiteral("/prescription/calculate"), reply);
        // A default request names no region, yet the scripted reply is still reached, so every row
        // reports a reply-driven failure.
        const auto calc = QCoro::waitFor(f.service.calculatePrescription(CalculationRequest()));
        QVERIFY(!calc);
        QCOMPARE(calc.failure().isTimeout(), timedOut);
        // Only a text written for the doctor is shown as it is.
        QCOMPARE(calc.failure().shownText(QStringLiteral("general")),
                 timedOut ? QStringLiteral("general") : message);
    }

    void patentCalculation() {
        Fixture f;
        // A middle-patent id switches the endpoint to the patent's own calculate path.
        const QString path = QStringLiteral("/prescription/middle-patents/9/calculate");
        f.transport().on(
            "POST", path,
            FakeTransport::envelope(QJsonObject{{QStringLiteral("total_amount"), 50},
                                                {QStringLiteral("product_total"), 38},
                                                {QStringLiteral("delivery_packaging_fee"), 12}}));
        CalculationRequest request;
        request.middlePatentId = 9;
        request.doses = 14;
        request.items = {line(101, 6)};
        request.province = QStringLiteral("河南省");
        request.city = QStringLiteral("郑州市");
        request.provinceCode = QStringLiteral("41");
        request.cityCode = QStringLiteral("4101");
        const auto calc = QCoro::waitFor(f.service.calculatePrescription(request));
        // For patents the reply's product_total fills medicineTotal and delivery_packaging_fee
        // fills processingFee.
        QCOMPARE(calc.value().medicineTotal, 38.0);
        QCOMPARE(calc.value().processingFee, 12.0);
        const QJsonObject body = bodyOf(f.transport().last("POST", path));
        // The patent body sends doses as selected_days and leaves out both the items and the
        // district.
        QCOMPARE(body.value(u"selected_days"), QJsonValue(14));
        QVERIFY(!body.contains(u"items"));
        QVERIFY(!body.contains(u"district"));
        QCOMPARE(body.value(u"city_code"), QJsonValue(QStringLiteral("4101")));
    }

    void regionNotFoundStopsCalculation() {
        Fixture f;
        CalculationRequest request;
        request.province = QStringLiteral("河南省");
        request.city = QStringLiteral("郑州市");
        request.district = QStringLiteral("不存在区");
        // The district is missing from the region table, so the calculation fails locally before
        // any request is made.
        const auto calc = QCoro::waitFor(f.service.calculatePrescription(request));
        QCOMPARE(calc.failure().message,
                 QStringLiteral("无法匹配收货地区，请重新选择省市区后再试"));
        QCOMPARE(f.transport().sent().size(), 0);
    }

    void regionCodes() {
        Fixture f;
        RequestLayer& requests = f.context.app().requests();
        RegionData& regions = f.context.app().regions();
        // With no district, the result holds nullopt for the district code but still resolves a
        // city code.
        const auto noDistrict = QCoro::waitFor(resolveRegionCodes(
            requests, regions, QStringLiteral("重庆市"), QStringLiteral("重庆市"), QString()));
        QVERIFY(noDistrict);
        QCOMPARE(noDistrict.value().districtCode, std::nullopt);
        QVERIFY(!noDistrict.value().cityCode.isEmpty());

        // A separate context, so the token changes below do not affect the fixture's own state.
        TestContext other;
        other.preferences().set(storageKeys::token, QStringLiteral("first"));
        auto pending =
            resolveRegionCodes(other.app().requests(), other.app().regions(),
                               QStringLiteral("河南省"), QStringLiteral("郑州市"), QString());
        // The token changes while the resolve is still pending. When the resolve finishes, it
        // reports a changed sign-in instead of returning codes.
        other.preferences().set(storageKeys::token, QStringLiteral("second"));
        const auto changed = QCoro::waitFor(std::move(pending));
        QCOMPARE(changed.failure().message, QStringLiteral("登录状态已变更，请重试"));
    }

    void submissionBody() {
        Fixture f;
        f.transport().on(
            "POST", QStringLiteral("/prescription/create"),
            FakeTransport::envelope(QJsonObject{{QStringLiteral("prescription_id"), 9001},
                                                {QStringLiteral("total_amount"), 120},
                                                {QStringLiteral("payment_required"), false}}));
        // The reply has prescription_id 9001 but no order_id. The result's orderId still comes
        // back as 9001.
        const SubmitResult result =
            QCoro::waitFor(f.service.submitPrescription(herbalSubmission()));
        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("处方提交成功"));
        QCOMPARE(result.orderId, qint64(9001));
        QCOMPARE(result.prescriptionId, std::optional<qint64>(9001));
        QCOMPARE(result.finalAmount, std::optional<double>(120));
        QVERIFY(!result.paymentRequired);

        const QJsonObject body =
            bodyOf(f.transport().last("POST", QStringLiteral("/prescription/create")));
        QCOMPARE(body.value(u"items").toArray().size(), 2);
        QCOMPARE(body.value(u"items")[0][u"quantity"], QJsonValue(9));
        // The Chinese gender "女" is sent as "female", and the syndrome becomes the diagnosis.
        QCOMPARE(body.value(u"patient_gender"), QJsonValue(QStringLiteral("female")));
        QCOMPARE(body.value(u"department"), QJsonValue(QStringLiteral("中医科")));
        QCOMPARE(body.value(u"diagnosis"), QJsonValue(QStringLiteral("气虚")));
        QCOMPARE(body.value(u"decoction_method"), QJsonValue(QStringLiteral("内服")));
        QCOMPARE(body.value(u"usage_frequency"), QJsonValue(QStringLiteral("1天2次")));
        QCOMPARE(
            body.value(u"medical_advice"),
            QJsonValue(QStringLiteral("服用方式：内服\n服用次数：1天2次\n忌生冷\n白术：后下")));
        QCOMPARE(body.value(u"receiver_county"), QJsonValue(QStringLiteral("二七区")));
        QCOMPARE(body.value(u"district_code"), QJsonValue(QStringLiteral("410103")));
        // The submission's processing params hold only dosage_form, yet the body carries these
        // soakwater and seconddecoctime values; the test pins both.
        QCOMPARE(body.value(u"soakwater"), QJsonValue(2000));
        QCOMPARE(body.value(u"seconddecoctime"), QJsonValue(20));
        QCOMPARE(body.value(u"healthcardno"), QJsonValue(QString()));
        // The herbal decoction body sends is_daijian true and carries no payment_method, unlike
        // the patent body below.
        QCOMPARE(body.value(u"is_daijian"), QJsonValue(true));
        QCOMPARE(body.value(u"source_port"), QJsonValue(QStringLiteral("doctor_desktop")));
        QVERIFY(!body.contains(u"payment_method"));
    }

    void patentSubmission() {
        Fixture f;
        Submission s = herbalSubmission();
        s.middlePatentId = 9;
        // The advice is cleared, a state the herbal rows refuse, yet this patent submission still
        // succeeds. Patents therefore skip the usage-line check.
        s.medicalAdvice.clear();
        s.processingParams = QJsonObject{{QStringLiteral("dosage_form"), QStringLiteral("raw")}};
        const QString path = QStringLiteral("/prescription/middle-patents/9/create");
        f.transport().on("POST", path,
                         FakeTransport::envelope(QJsonObject{{QStringLiteral("order_id"), 77}}));
        const SubmitResult result = QCoro::waitFor(f.service.submitPrescription(s));
        QVERIFY(result.success);
        // The reply has only order_id, so prescriptionId stays empty.
        QCOMPARE(result.prescriptionId, std::nullopt);
        const QJsonObject body = bodyOf(f.transport().last("POST", path));
        // The patent body adds payment_method "wechat", sends is_daijian false and sends doses as
        // selected_days.
        QCOMPARE(body.value(u"payment_method"), QJsonValue(QStringLiteral("wechat")));
        QCOMPARE(body.value(u"is_daijian"), QJsonValue(false));
        QCOMPARE(body.value(u"selected_days"), QJsonValue(7));
    }

    // Every row is refused locally with a doctor-facing message: a line with id 0, a line with
    // dosage 0, advice without the frequency line, and a district missing from the region table.
    void submissionRefusedBeforeSending_data() {
        QTest::addColumn<Submission>("submission");
        QTest::addColumn<QString>("message");
        Submission unmatched = herbalSubmission();
        unmatched.medicines.append(line(0, 3, QStringLiteral("人参")));
        QTest::newRow("unmatched line")
            << unmatched << QStringLiteral("请核对所有药材的药库匹配和用量");
        Submission noDosage = herbalSubmission();
        noDosage.medicines.append(line(103, 0, QStringLiteral("甘草")));
        QTest::newRow("dosage 0") << noDosage << QStringLiteral("请核对所有药材的药库匹配和用量");
        Submission noUsage = herbalSubmission();
        noUsage.medicalAdvice = QStringLiteral("服用方式：内服");
        QTest::newRow("no frequency") << noUsage << QStringLiteral("请选择服用方式和服用次数");
        Submission badRegion = herbalSubmission();
        badRegion.deliveryAddress = zhengzhou(QStringLiteral("不存在区"));
        QTest::newRow("district not in table")
            << badRegion << QStringLiteral("无法匹配收货地区，请重新选择省市区后再试");
    }
    void submissionRefusedBeforeSending() {
        QFETCH(Submission, submission);
        QFETCH(QString, message);
        Fixture f;
        const SubmitResult result = QCoro::waitFor(f.service.submitPrescription(submission));
        QVERIFY(!result.success);
        // These refusals are certain failures, never unknown outcomes, because nothing reached the
        // service.
        QVERIFY(!result.outcomeUnknown);
        QCOMPARE(result.message, message);
        QCOMPARE(f.transport().sent().size(), 0);
    }

    // Success needs code 200 or 0 in the envelope, or HTTP 201 with no code. A reply whose data is
    // missing, a list, or an id of 0 is treated as unknown: the order may exist but cannot be
    // confirmed. HTTP 5xx, code 408, code 50001, network failure, time-out and a non-JSON 200 are
    // all unknown with the "check the order records" text. Only code 400 is a known failure,
    // showing its text or falling back to "提交失败".
    void submissionOutcome_data() {
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<QString>("message");
        const QString unchecked = QStringLiteral("提交结果尚未确认，请到订单记录查看");
        const QString incomplete =
            QStringLiteral("处方提交结果不完整，请先到订单记录核对，请勿重复提交");
        const QJsonObject created{{QStringLiteral("prescription_id"), 9001}};
        QTest::newRow("code 200") << FakeTransport::envelope(created) << true << false
                                  << QStringLiteral("处方提交成功");
        QTest::newRow("code 0") << FakeTransport::envelope(created, 0) << true << false
                                << QStringLiteral("处方提交成功");
        QTest::newRow("201 without code")
            << FakeTransport::json(QJsonObject{{QStringLiteral("data"), created}}, 201) << true
            << false << QStringLiteral("处方提交成功");
        QTest::newRow("id 0") << FakeTransport::envelope(
                                     QJsonObject{{QStringLiteral("order_id"), 0}})
                              << false << true << incomplete;
        QTest::newRow("list data")
            << FakeTransport::envelope(QJsonArray{created}) << false << true << incomplete;
        QTest::newRow("no data") << FakeTransport::envelope(QJsonValue()) << false << true
                                 << incomplete;
        QTest::newRow("HTTP 502") << FakeTransport::json(QJsonObject{}, 502) << false << true
                                  << unchecked;
        QTest::newRow("code 408") << FakeTransport::envelope(QJsonValue(), 408) << false << true
                                  << unchecked;
        QTest::newRow("code 50001")
            << FakeTransport::envelope(QJsonValue(), 50001) << false << true << unchecked;
        QTest::newRow("network failure") << FakeTransport::failure() << false << true << unchecked;
        QTest::newRow("time-out") << FakeTransport::timeout() << false << true << unchecked;
        QTest::newRow("HTML page with 200")
            << FakeTransport::Reply{200, "<html>ok</html>", 0, TransportOutcome::Kind::Replied, {},
                                    {}}
            << false << true << unchecked;
        QTest::newRow("code 400 with text")
            << FakeTransport::envelope(QJsonValue(), 400, QStringLiteral("患者信息不完整")) << false
            << false << QStringLiteral("患者信息不完整");
        QTest::newRow("code 400 with empty text")
            << FakeTransport::envelope(QJsonValue(), 400, QStringLiteral("")) << false << false
            << QStringLiteral("提交失败");
    }
    void submissionOutcome() {
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(bool, success);
        QFETCH(bool, unknown);
        QFETCH(QString, message);
        Fixture f;
        f.transport().on("POST", QStringLiteral("/prescription/create"), reply);
        const SubmitResult result =
            QCoro::waitFor(f.service.submitPrescription(herbalSubmission()));
        QCOMPARE(result.success, success);
        QCOMPARE(result.outcomeUnknown, unknown);
        QCOMPARE(result.message, message);
        // Exactly one create request goes out for every row, so no outcome triggers an automatic
        // retry.
        QCOMPARE(f.transport().count("POST", QStringLiteral("/prescription/create")), 1);
    }

    void submissionAcrossSignInChange() {
        // The service may have created the order; the reply was only dropped on our side.
        Fixture f;
        f.context.preferences().set(storageKeys::token, QStringLiteral("token"));
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply reply =
            FakeTransport::envelope(QJsonObject{{QStringLiteral("prescription_id"), 1}});
        reply.gate = gate;
        f.transport().on("POST", QStringLiteral("/prescription/create"), reply);
        auto pending = f.service.submitPrescription(herbalSubmission());
        // Pumps events until the request is recorded, so the sign-in change below happens after
        // sending.
        while (f.transport().sent().isEmpty())
            QCoreApplication::processEvents();
        // The generation changes while the reply is held; only then is the gate opened to release
        // it.
        f.context.app().requests().bumpLoginGeneration();
        Q_EMIT gate->fired();
        const SubmitResult result = QCoro::waitFor(std::move(pending));
        // The reply was a success, but it arrived across a sign-in change, so the result is marked
        // unknown rather than success or failure.
        QVERIFY(result.outcomeUnknown);
        QCOMPARE(result.message, QStringLiteral("提交结果尚未确认，请到订单记录查看"));
    }

    void middlePatent_data() {
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<QString>("message"); // empty: valid
        // Values are doubles because the JSON reply stores every number as a double; the service
        // reads them back as its own types.
        const auto patent = [](double id, double step, double max) {
            return FakeTransport::envelope(
                QJsonObject{{QStringLiteral("id"), id},
                            {QStringLiteral("name"), QStringLiteral("逍遥丸")},
                            {QStringLiteral("step_days"), step},
                            {QStringLiteral("max_days"), max}});
        };
        const QString fallback = QStringLiteral("中成药已停用或暂不可用，请重新打开复诊");
        QTest::newRow("valid") << patent(9, 7, 28) << QString();
        // A reply for a different id than the one requested (8 against 9) is rejected with the
        // fallback text.
        QTest::newRow("other id") << patent(8, 7, 28) << fallback;
        // A max_days below step_days (5 under 7) is rejected the same way.
        QTest::newRow("max below step") << patent(9, 7, 5) << fallback;
        // A refusal's own text ("已下架") is shown in place of the fallback.
        QTest::newRow("refused") << FakeTransport::envelope(QJsonValue(), 404,
                                                            QStringLiteral("已下架"))
                                 << QStringLiteral("已下架");
    }
    void middlePatent() {
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(QString, message);
        Fixture f;
        f.transport().on("GET", QStringLiteral("/prescription/middle-patents/9"), reply);
        const auto patent = QCoro::waitFor(f.service.getMiddlePatent(9));
        QCOMPARE(patent.isOk(), message.isEmpty());
        if (patent)
            QCOMPARE(patent.value().maxDays, 28);
        else
            QCOMPARE(patent.failure().message, message);
    }

    void packagingAndClinic() {
        Fixture f;
        DeliveryPackagingService packagings(f.context.app().service());
        const QJsonArray list{QJsonObject{{QStringLiteral("id"), 2},
                                          {QStringLiteral("name"), QStringLiteral("环保纸袋")},
                                          {QStringLiteral("fee"), 3.5},
                                          {QStringLiteral("version"), 1}}};
        f.transport().on("GET", QStringLiteral("/delivery-packaging"),
                         FakeTransport::envelope(list));
        // The three replies are consumed in order: a list with code 200, the same list with code
        // 0, then an object where a list is expected.
        f.transport().on("GET", QStringLiteral("/delivery-packaging"),
                         FakeTransport::envelope(list, 0));
        f.transport().on("GET", QStringLiteral("/delivery-packaging"),
                         FakeTransport::envelope(QJsonObject{}));
        const auto loaded = QCoro::waitFor(packagings.load());
        QCOMPARE(loaded.value().constFirst().fee, 3.5);
        QVERIFY(!QCoro::waitFor(packagings.load())); // the strict test wants code 200
        QCOMPARE(QCoro::waitFor(packagings.load()).failure().message,
                 QStringLiteral("获取包装方式失败"));

        ClinicService clinics(f.context.app().service());
        f.transport().on("GET", QStringLiteral("/prescription/clinic-info"),
                         FakeTransport::envelope(QJsonObject{
                             {QStringLiteral("clinic_name"), QStringLiteral("禾川中医诊所")}}));
        f.transport().on("GET", QStringLiteral("/prescription/clinic-info"),
                         FakeTransport::failure());
        QCOMPARE(QCoro::waitFor(clinics.getClinicList()).constFirst().clinicName,
                 QStringLiteral("禾川中医诊所"));
        // The second scripted reply is a network failure; the clinic list comes back empty rather
        // than as an error.
        QVERIFY(QCoro::waitFor(clinics.getClinicList()).isEmpty());
    }

    void readsNeverFail() {
        Fixture f;
        f.transport().on(
            "GET", QStringLiteral("/prescription/signatures"),
            FakeTransport::envelope(QJsonArray{QJsonObject{{QStringLiteral("id"), 1}}, 5}));
        QCOMPARE(QCoro::waitFor(f.service.getDoctorSignatures()).size(), 1);
        f.transport().on("GET", QStringLiteral("/user/addresses"),
                         FakeTransport::envelope(
                             QJsonObject{{QStringLiteral("addresses"),
                                          QJsonArray{QJsonObject{{QStringLiteral("recipient_name"),
                                                                  QStringLiteral("王五")}}}}}));
        QCOMPARE(QCoro::waitFor(f.service.getDeliveryAddresses()).constFirst().receiverName,
                 QStringLiteral("王五"));
        QVERIFY(QCoro::waitFor(f.service.getPharmacies()).isEmpty()); // no script: 404
        QVERIFY(QCoro::waitFor(f.service.getDosageForms()).isEmpty());

        f.transport().on("POST", QStringLiteral("/prescription/signatures"),
                         FakeTransport::envelope(QJsonValue(), 400, QStringLiteral("")));
        const auto saved = QCoro::waitFor(
            f.service.createDoctorSignature(QStringLiteral("data:image/png;base64,AA==")));
        QVERIFY(!saved.success);
        QCOMPARE(saved.message, QStringLiteral("保存签名失败"));
        const QJsonObject sent =
            bodyOf(f.transport().last("POST", QStringLiteral("/prescription/signatures")));
        QCOMPARE(sent.value(u"source_platform"), QJsonValue(QStringLiteral("pc")));
    }
};

// Runs with a core application only, with no widgets.
QTEST_GUILESS_MAIN(TestPrescriptionService)
#include "tst_prescription_service.moc"
