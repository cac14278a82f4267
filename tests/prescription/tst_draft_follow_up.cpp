#include "draft_fixture.h"

#include "prescription/draft_navigator.h"

#include <QCoroTask>
#include <QJsonDocument>

using namespace hc;
using test::DraftFixture;
using test::FakeTransport;

namespace {

const QString patentPath = QStringLiteral("/prescription/middle-patents/7");

ReorderData orderData() {
    ReorderData data;
    data.is_reorder = true;
    data.pharmacy_id = 1;
    data.patient_name = QStringLiteral("张三");
    data.patient_age = 52;
    data.items = QList<ReorderItem>{
        {101, QStringLiteral("当归"), 9, QStringLiteral("g"), 0.5, QStringLiteral("后下")},
        {102, QStringLiteral("白术"), 6, std::nullopt, std::nullopt, std::nullopt}};
    data.recipient_name = QStringLiteral("王敏");
    data.recipient_phone = QStringLiteral("13900000000");
    data.receiver_province = QStringLiteral("北京市");
    data.receiver_city = QStringLiteral("北京市");
    data.receiver_county = QStringLiteral("东城区");
    data.detailed_address = QStringLiteral("东华门大街1号");
    data.doses = 7;
    data.dosage_form = QStringLiteral("汤剂");
    data.decoction_method = QStringLiteral("水煎服");
    data.usage_frequency = QStringLiteral("每日两次");
    data.medical_advice = QStringLiteral("忌生冷");
    return data;
}

ReorderData patentData(int days) {
    ReorderData data = orderData();
    data.items.reset();
    data.middle_patent_id = 7;
    data.middle_patent_days = days;
    return data;
}

FakeTransport::Reply patentReply() {
    return FakeTransport::envelope(
        QJsonObject{{QStringLiteral("id"), 7},
                    {QStringLiteral("name"), QStringLiteral("六味地黄丸")},
                    {QStringLiteral("step_days"), 7},
                    {QStringLiteral("max_days"), 28}});
}

// Records what the follow-up entry asked of the frame.
QCoro::Task<bool> answerAfter(std::shared_ptr<Notifier> gate, bool answer) {
    if (gate)
        co_await nextEmission(gate.get(), &Notifier::fired);
    co_return answer;
}

class RecordingNavigator final : public DraftNavigator {
public:
    bool confirm = true;
    std::shared_ptr<Notifier> gate; // when set, the answer waits for it
    QList<Confirmation> asked;
    QStringList warnings;
    QStringList routes;

    QCoro::Task<bool> askConfirm(Confirmation confirmation) override {
        asked.append(confirmation);
        return answerAfter(gate, confirm);
    }
    void notifyWarning(const QString& message) override { warnings.append(message); }
    void navigateTo(const QString& routeName) override { routes.append(routeName); }
};

void readyToSubmit(DraftFixture& f) {
    f.initialize();
    f.priceEverything();
    f.store.setPatientInfo(test::patient(QStringLiteral("李芳")));
    f.store.addMedicine(test::herb(101, QStringLiteral("当归"), 9));
    f.store.setMedicalAdvice(QStringLiteral("服用方式：水煎服\n服用次数：每日两次"));
}

} // namespace

class TestDraftFollowUp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillStartsExactlyOneCalculation_data() {
        QTest::addColumn<qint64>("packagingId");
        QTest::addColumn<bool>("needsSelection");
        QTest::newRow("company packaging") << qint64(0) << false;
        QTest::newRow("packaging still offered") << qint64(1) << false;
        QTest::newRow("packaging no longer offered") << qint64(3) << true;
    }
    void fillStartsExactlyOneCalculation() {
        QFETCH(qint64, packagingId);
        QFETCH(bool, needsSelection);
        DraftFixture f;
        f.initialize();
        f.priceEverything();
        ReorderData data = orderData();
        if (packagingId > 0) {
            data.delivery_packaging_id = packagingId;
            data.delivery_packaging_version = packagingId == 1 ? 1 : 2;
            data.delivery_packaging_name = QStringLiteral("精品礼盒");
            data.delivery_packaging_fee = 12;
        }
        QVERIFY(test::waitForValue(f.store.fillFromReorderData(data)).isOk());
        QVERIFY(f.settled());

        const DraftState& s = f.store.state();
        QCOMPARE(f.calculations(), 1);
        QCOMPARE(s.packagingNeedsSelection, needsSelection);
        QCOMPARE(s.calculation.has_value(), !needsSelection); // else the herbs alone
        QVERIFY(s.medicineCalculation);
        QCOMPARE(s.patientInfo->name, QStringLiteral("张三"));
        QVERIFY(s.patientInfo->gender.isEmpty()); // the order named none: it stays unknown
        QCOMPARE(s.selectedMedicines.size(), 2);
        QCOMPARE(s.doses, 7.0);
        QCOMPARE(s.selectedAddress->detailAddress, QStringLiteral("东华门大街1号"));
        QCOMPARE(s.dosageForm.key, QStringLiteral("decoction"));
        QCOMPARE(s.processingParams.value(u"dosage_form").toString(), QStringLiteral("decoction"));
        // The note stays on its line; the advice does not carry it a second time.
        QCOMPARE(s.medicalAdvice, QStringLiteral("服用方式：水煎服\n服用次数：每日两次\n忌生冷"));
        QCOMPARE(s.selectedMedicines.first().note, QStringLiteral("后下"));
    }

    // Members the service sends in several forms are read as loosely as the draft allows.
    void looseMembers_data() {
        QTest::addColumn<QJsonValue>("isDaijian");
        QTest::addColumn<QJsonValue>("doses");
        QTest::addColumn<QJsonValue>("packageAmount");
        QTest::addColumn<QString>("form");
        QTest::addColumn<double>("expectedDoses");
        QTest::addColumn<QString>("volume");
        const QString raw = QStringLiteral("不代煎");
        const QString decoction = QStringLiteral("汤剂");
        QTest::newRow("text zero, text doses, text amount")
            << QJsonValue(QStringLiteral("0")) << QJsonValue(QStringLiteral("3"))
            << QJsonValue(QStringLiteral("200ml")) << raw << 3.0 << "200ml";
        QTest::newRow("false text, fractional doses")
            << QJsonValue(QStringLiteral("false")) << QJsonValue(2.7) << QJsonValue(150) << raw
            << 2.0 << "150";
        QTest::newRow("number zero, doses not a number")
            << QJsonValue(0) << QJsonValue(QStringLiteral("三付")) << QJsonValue() << raw << 1.0
            << "";
        QTest::newRow("false") << QJsonValue(false) << QJsonValue(5) << QJsonValue() << raw << 5.0
                               << "";
        QTest::newRow("true text decocts") << QJsonValue(QStringLiteral("true")) << QJsonValue(0)
                                           << QJsonValue() << decoction << 1.0 << "";
        QTest::newRow("absent decocts")
            << QJsonValue() << QJsonValue(7) << QJsonValue() << decoction << 7.0 << "";
    }
    void looseMembers() {
        QFETCH(QJsonValue, isDaijian);
        QFETCH(QJsonValue, doses);
        QFETCH(QJsonValue, packageAmount);
        QFETCH(QString, form);
        QFETCH(double, expectedDoses);
        QFETCH(QString, volume);
        DraftFixture f;
        f.initialize();
        f.priceEverything();
        ReorderData data = orderData();
        data.is_daijian = isDaijian;
        data.doses = doses;
        data.package_amount = packageAmount;
        QVERIFY(test::waitForValue(f.store.fillFromReorderData(data)).isOk());
        QVERIFY(f.settled());

        const DraftState& s = f.store.state();
        QCOMPARE(s.dosageForm.served->name, form);
        QCOMPARE(s.doses, expectedDoses);
        QCOMPARE(s.processingParams.value(u"package_volume").toString(), volume);
    }

    void patentDays_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("priced");
        QTest::newRow("14 in steps of 7") << 14 << true;
        QTest::newRow("10 not a step") << 10 << false;
        QTest::newRow("35 beyond 28") << 35 << false;
    }
    void patentDays() {
        QFETCH(int, days);
        QFETCH(bool, priced);
        DraftFixture f;
        f.initialize();
        f.transport().on("GET", patentPath, patentReply());
        f.transport().on(
            "POST", patentPath + QStringLiteral("/calculate"),
            FakeTransport::envelope(QJsonObject{{QStringLiteral("total_amount"), 66},
                                                {QStringLiteral("product_total"), 54}}));
        QVERIFY(test::waitForValue(f.store.fillFromReorderData(patentData(days))).isOk());
        QVERIFY(f.settled());

        const DraftState& s = f.store.state();
        QCOMPARE(s.middlePatent->name, QStringLiteral("六味地黄丸"));
        QVERIFY(s.selectedMedicines.isEmpty());
        QCOMPARE(f.store.canCalculateFull(), priced);
        QVERIFY(!f.store.canCalculateMedicines());
        QCOMPARE(s.calculation.has_value(), priced);
        QCOMPARE(f.transport().count("POST", patentPath + QStringLiteral("/calculate")),
                 priced ? 1 : 0);
        QCOMPARE(f.calculations(), 0);
        if (priced)
            QCOMPARE(s.calculation->medicineTotal, 54.0);
    }

    void fillReadsPatientAndPharmacy_data() {
        QTest::addColumn<bool>("fromOcr");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<qint64>("pharmacyId");
        QTest::addColumn<QString>("pharmacyName");
        QTest::addColumn<QString>("expectedGender");
        QTest::addColumn<qint64>("expectedPharmacy");
        QTest::newRow("photo without gender") << true << "" << qint64(1) << ""
                                              << "" << qint64(1);
        QTest::newRow("order without gender") << false << "" << qint64(1) << ""
                                              << "" << qint64(1);
        QTest::newRow("unknown gender stays unknown") << false << "unknown" << qint64(1) << ""
                                                      << "" << qint64(1);
        QTest::newRow("female by letter") << false << "f" << qint64(1) << ""
                                          << "女" << qint64(1);
        QTest::newRow("female by code") << false << "2" << qint64(1) << ""
                                        << "女" << qint64(1);
        QTest::newRow("pharmacy by name") << false << "Female" << qint64(0) << "禾川中药房"
                                          << "女" << qint64(2);
        QTest::newRow("pharmacy gone") << false << "男" << qint64(9) << ""
                                       << "男" << qint64(0);
    }
    void fillReadsPatientAndPharmacy() {
        QFETCH(bool, fromOcr);
        QFETCH(QString, gender);
        QFETCH(qint64, pharmacyId);
        QFETCH(QString, pharmacyName);
        QFETCH(QString, expectedGender);
        QFETCH(qint64, expectedPharmacy);
        DraftFixture f;
        f.initialize();
        f.priceEverything();
        ReorderData data = orderData();
        data.from_ocr = fromOcr;
        data.patient_gender = gender;
        data.pharmacy_id = pharmacyId;
        data.pharmacy_name = pharmacyName;
        QVERIFY(test::waitForValue(f.store.fillFromReorderData(data)).isOk());
        QVERIFY(f.settled());

        const DraftState& s = f.store.state();
        QCOMPARE(s.patientInfo->gender, expectedGender);
        QCOMPARE(s.selectedPharmacy ? s.selectedPharmacy->id : 0, expectedPharmacy);
        QCOMPARE(s.pharmacyNeedsSelection, expectedPharmacy == 0);
        QCOMPARE(s.selectedMedicines[0].pharmacyId, expectedPharmacy);
    }

    void refusedFillLeavesTheDraftAlone_data() {
        QTest::addColumn<bool>("resetMeanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("patent without id") << false << "历史处方缺少中成药编号，无法复诊";
        QTest::newRow("draft changed meanwhile") << true << "草稿已变更，请重新打开复诊";
    }
    void refusedFillLeavesTheDraftAlone() {
        QFETCH(bool, resetMeanwhile);
        QFETCH(QString, message);
        DraftFixture f;
        f.initialize();
        f.priceEverything();
        auto gate = std::make_shared<Notifier>();
        f.transport().on("GET", patentPath, test::held(patentReply(), gate));
        ReorderData data = patentData(14);
        if (!resetMeanwhile) {
            data.middle_patent_id.reset();
            data.middle_patent_name = QStringLiteral("六味地黄丸");
        }
        auto filling = f.store.fillFromReorderData(data);
        if (resetMeanwhile) {
            QVERIFY(f.requested("GET", patentPath));
            f.store.replacePatient(test::patient(QStringLiteral("李芳")));
            Q_EMIT gate->fired();
            test::drain();
        }
        QCOMPARE(test::waitForValue(std::move(filling)).error(), message);
        QVERIFY(!f.store.state().middlePatent);
        QCOMPARE(f.store.state().patientInfo.has_value(), resetMeanwhile);
    }

    // The screen that asked may close while the question is open: the entry ends quietly.
    void startReorderOutlivesItsNavigator() {
        DraftFixture f;
        f.priceEverything();
        f.store.setPrescriptionNote(QStringLiteral("加急"));
        auto navigator = std::make_unique<RecordingNavigator>();
        navigator->gate = std::make_shared<Notifier>();
        const auto gate = navigator->gate;
        auto entry = f.store.startReorder(*navigator, orderData());
        QTRY_COMPARE(navigator->asked.size(), 1);
        navigator.reset();
        Q_EMIT gate->fired();
        QVERIFY(!QCoro::waitFor(std::move(entry)));
        QCOMPARE(f.store.state().prescriptionNote, QStringLiteral("加急"));
    }

    void startReorder_data() {
        QTest::addColumn<bool>("draftFirst");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<bool>("opened");
        QTest::newRow("no draft: no question") << false << true << false << true;
        QTest::newRow("draft replaced") << true << true << false << true;
        QTest::newRow("draft kept") << true << false << false << false;
        QTest::newRow("fill fails") << false << true << true << false;
    }
    void startReorder() {
        QFETCH(bool, draftFirst);
        QFETCH(bool, replace);
        QFETCH(bool, broken);
        QFETCH(bool, opened);
        DraftFixture f;
        f.priceEverything();
        if (draftFirst)
            f.store.setPrescriptionNote(QStringLiteral("加急"));
        RecordingNavigator navigator;
        navigator.confirm = replace;
        ReorderData data = orderData();
        if (broken)
            data.dosage_form = QStringLiteral("中成药"); // a patent without its id

        QCOMPARE(QCoro::waitFor(f.store.startReorder(navigator, data)), opened);
        QVERIFY(f.settled());
        QCOMPARE(navigator.asked.size(), draftFirst ? 1 : 0);
        if (draftFirst) {
            QCOMPARE(navigator.asked[0].title, QStringLiteral("替换当前未提交的处方？"));
            QCOMPARE(navigator.asked[0].confirmText, QStringLiteral("替换草稿"));
            QCOMPARE(navigator.asked[0].cancelText, QStringLiteral("保留草稿"));
        }
        QCOMPARE(navigator.routes,
                 opened ? QStringList{QStringLiteral("prescription")} : QStringList());
        QCOMPARE(navigator.warnings,
                 broken ? QStringList{QStringLiteral("历史处方缺少中成药编号，无法复诊")}
                        : QStringList());
        // The pharmacies were loaded for the fill; a kept draft is untouched.
        QCOMPARE(f.store.state().pharmacies.size(), 2);
        QCOMPARE(f.store.state().prescriptionNote,
                 draftFirst && !replace ? QStringLiteral("加急") : QString());
        QCOMPARE(f.store.state().patientInfo.has_value(), opened);
    }

    void submissionChecks_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<qint64>("signature");
        QTest::addColumn<QString>("message");
        QTest::newRow("pending herb")
            << 1 << qint64(3) << "请先核对待处理药材，补齐或确认移除后再提交";
        QTest::newRow("no signature") << 0 << qint64(0) << "请先手写签名或手动选择历史签名";
        QTest::newRow("half a dose") << 2 << qint64(3) << "请在开方详情中填写付数";
        QTest::newRow("no address") << 3 << qint64(3) << "请完善处方信息";
    }
    void submissionChecks() {
        QFETCH(int, fault);
        QFETCH(qint64, signature);
        QFETCH(QString, message);
        DraftFixture f;
        readyToSubmit(f);
        if (fault == 1) {
            PendingMedicine pending;
            pending.name = QStringLiteral("川芎");
            f.store.setPendingOcrMedicines({pending});
        } else if (fault == 2) {
            f.store.setDoses(2.5);
        } else if (fault == 3) {
            f.store.clearDeliveryAddress();
        }
        QVERIFY(f.settled());
        const SubmitResult result = QCoro::waitFor(f.store.submitPrescription(signature));
        QVERIFY(!result.success);
        QCOMPARE(result.message, message);
        QCOMPARE(f.transport().count("POST", test::createPath), 0);
    }

    void submissionWhileTheDraftMoves_data() {
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<QString>("message");
        // What the next submission of the draft does: "sent", "asks" (only the doctor's
        // explicit decision sends a draft whose order may exist), "empty" (the draft was reset).
        QTest::addColumn<QString>("next");
        const QString unconfirmed = QStringLiteral("提交结果尚未确认，请到订单记录查看");
        QTest::newRow("created, draft kept") << false << 200 << true << false << "处方提交成功"
                                             << "empty";
        QTest::newRow("created, draft moved")
            << true << 200 << false << true << unconfirmed << "asks";
        QTest::newRow("gateway error, draft moved")
            << true << 502 << false << true << unconfirmed << "asks";
        QTest::newRow("refused, draft moved") << true << 400 << false << false << "草稿或账号已变更"
                                              << "sent";
        QTest::newRow("refused, draft kept") << false << 400 << false << false << "库存不足"
                                             << "sent";
    }
    void submissionWhileTheDraftMoves() {
        QFETCH(bool, moved);
        QFETCH(int, code);
        QFETCH(bool, success);
        QFETCH(bool, unknown);
        QFETCH(QString, message);
        DraftFixture f;
        readyToSubmit(f);
        QVERIFY(f.settled());
        auto gate = std::make_shared<Notifier>();
        const FakeTransport::Reply reply =
            code == 200
                ? FakeTransport::envelope(QJsonObject{{QStringLiteral("prescription_id"), 9001},
                                                      {QStringLiteral("total_amount"), 100}})
            : code == 502 ? FakeTransport::json(QJsonObject{{QStringLiteral("code"), 502},
                                                            {QStringLiteral("message"),
                                                             QStringLiteral("Bad Gateway")}},
                                                502)
                          : FakeTransport::envelope(QJsonValue(), 400, QStringLiteral("库存不足"));
        f.transport().on("POST", test::createPath, test::held(reply, gate));
        f.transport().on("POST", test::createPath, reply);

        auto submitting = f.store.submitPrescription(3);
        QVERIFY(f.requested("POST", test::createPath));
        const SubmitResult second = QCoro::waitFor(f.store.submitPrescription(3));
        QCOMPARE(second.message, QStringLiteral("正在提交中，请勿重复点击"));
        if (moved)
            f.store.replacePatient(test::patient(QStringLiteral("赵强")));
        Q_EMIT gate->fired();
        test::drain();
        const SubmitResult result = QCoro::waitFor(std::move(submitting));

        QCOMPARE(result.success, success);
        QCOMPARE(result.outcomeUnknown, unknown);
        QCOMPARE(result.message, message);
        QCOMPARE(f.transport().count("POST", test::createPath), 1);
        QFETCH(QString, next);
        if (next == u"empty") {
            QVERIFY(!f.store.hasDraft());
            return;
        }
        // The submitting flag is down again whatever came back.
        f.store.selectDeliveryAddress(f.store.state().addresses.first());
        f.store.setMedicalAdvice(QStringLiteral("服用方式：水煎服\n服用次数：每日两次"));
        QVERIFY(f.settled());
        const SubmitResult again = QCoro::waitFor(f.store.submitPrescription(3));
        if (next == u"asks") {
            QCOMPARE(again.message,
                     QStringLiteral("上次提交的结果尚未确认，请先到开方记录核对是否已生成订单"));
            QCOMPARE(f.transport().count("POST", test::createPath), 1);
            QCoro::waitFor(f.store.submitPrescription(3, QStringLiteral("wechat"), true));
        }
        QCOMPARE(f.transport().count("POST", test::createPath), 2);
    }
};

QTEST_GUILESS_MAIN(TestDraftFollowUp)
#include "tst_draft_follow_up.moc"
