#include "draft_fixture.h"

#include "core/auth/auth_store.h"
#include "prescription/draft_rules.h"
#include "prescription/templates_store.h"

#include <QCoroTask>
#include <QJsonDocument>

using namespace hc;
using test::DraftFixture;
using test::FakeTransport;

namespace {

QJsonObject bodyOf(const HttpRequest* request) {
    return request && request->body ? QJsonDocument::fromJson(*request->body).object()
                                    : QJsonObject();
}

PrescriptionTemplate angelicaTemplate() {
    TemplateItem item;
    item.herb_id = 101;
    item.herb_name = QStringLiteral("当归");
    item.quantity = 9;
    PrescriptionTemplate tpl;
    tpl.title = QStringLiteral("当归方");
    tpl.items = {item};
    return tpl;
}

PendingMedicine pendingHerb() {
    PendingMedicine herb;
    herb.name = QStringLiteral("川芎");
    herb.dosage = 6;
    return herb;
}

} // namespace

Q_DECLARE_METATYPE(hc::test::FakeTransport::Reply)

class TestDraftStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A price still waiting for the region table when the program's stores go (the program
    // closing): nothing of them is touched afterwards. The sanitizer build reports any use.
    void calculationWaitingWhenTheStoresGo() {
        auto ctx = std::make_unique<test::TestContext>();
        test::scriptDraftService(ctx->transport());
        ctx->transport().on("POST", test::calculatePath,
                            FakeTransport::envelope(test::calculationData(100)));
        DraftStore& store = ctx->app().prescription();
        QCoro::waitFor(store.initialize());
        QVERIFY(store.state().selectedAddress);
        store.addMedicine(test::herb(101, QStringLiteral("当归"), 9));
        QVERIFY(store.state().isCalculating);
        QCOMPARE(ctx->transport().count("POST", test::calculatePath), 0); // the table is loading
        ctx.reset();
        test::drain();
        QTest::qWait(20);
    }

    void staleCalculationReplyIsDropped_data() {
        QTest::addColumn<bool>("reset");
        QTest::newRow("address cleared") << false;
        QTest::newRow("draft reset") << true;
    }
    void staleCalculationReplyIsDropped() {
        QFETCH(bool, reset);
        DraftFixture f;
        f.initialize();
        auto gate = std::make_shared<Notifier>();
        f.transport().on("POST", test::calculatePath,
                         test::held(FakeTransport::envelope(test::calculationData(100)), gate));
        f.store.addMedicine(test::herb(101, QStringLiteral("当归"), 9));
        QVERIFY(f.requested("POST", test::calculatePath));
        QVERIFY(f.store.state().isCalculating);

        if (reset)
            f.store.resetPrescription();
        else
            f.store.clearDeliveryAddress();
        Q_EMIT gate->fired();
        test::drain();

        const DraftState& s = f.store.state();
        QVERIFY(!s.calculation);
        QVERIFY(!s.medicineCalculation);
        QVERIFY(!s.calculationError);
        QVERIFY(!s.isCalculating);
        QCOMPARE(s.selectedMedicines.size(), reset ? 0 : 1);
        QCOMPARE(f.calculations(), 1);
    }

    void onlyTheNewestCalculationApplies() {
        DraftFixture f;
        f.initialize();
        auto gate = std::make_shared<Notifier>();
        f.transport().on("POST", test::calculatePath,
                         test::held(FakeTransport::envelope(test::calculationData(100)), gate));
        f.transport().on("POST", test::calculatePath,
                         FakeTransport::envelope(test::calculationData(200)));
        f.store.addMedicine(test::herb(101, QStringLiteral("当归"), 9));
        QVERIFY(f.requested("POST", test::calculatePath));
        f.store.updateMedicineDosage(0, 12);
        QVERIFY(f.requested("POST", test::calculatePath, 2));
        QVERIFY(f.settled());
        Q_EMIT gate->fired(); // the first reply comes last
        test::drain();
        QCOMPARE(f.store.state().calculation->totalAmount, 200.0);
    }

    void failedWholeOrderKeepsItsErrorBesideTheHerbPrice() {
        DraftFixture f;
        f.initialize();
        f.transport().on(
            "POST", test::calculatePath,
            FakeTransport::envelope(QJsonValue(), 400, QStringLiteral("收货地址超出配送范围")));
        f.transport().on("POST", test::calculatePath,
                         FakeTransport::envelope(test::calculationData(50, 101, 0.8)));
        f.store.addMedicine(test::herb(101, QStringLiteral("当归"), 9));
        QVERIFY(f.settled());

        const DraftState& s = f.store.state();
        QCOMPARE(s.calculationError, QStringLiteral("收货地址超出配送范围"));
        QVERIFY(!s.calculation);
        QVERIFY(s.medicineCalculation);
        QCOMPARE(s.medicineCalculation->totalAmount, 50.0);
        QCOMPARE(s.selectedMedicines[0].price, 0.8); // priced from the reply
        QCOMPARE(f.calculations(), 2);
        const QJsonObject alone = bodyOf(f.transport().last("POST", test::calculatePath));
        QCOMPARE(alone.value(u"dosage_form").toString(), QStringLiteral("raw"));
        QCOMPARE(alone.value(u"receiver_address").toString(), QStringLiteral("默认地址"));
    }

    void pharmacySwitchAppliesOnlyToTheHerbsItStartedFrom_data() {
        QTest::addColumn<bool>("editMeanwhile");
        QTest::newRow("dosage edited meanwhile: dropped") << true;
        QTest::newRow("prices merged meanwhile: applied") << false;
    }
    void pharmacySwitchAppliesOnlyToTheHerbsItStartedFrom() {
        QFETCH(bool, editMeanwhile);
        DraftFixture f;
        f.initialize();
        auto calculationGate = std::make_shared<Notifier>();
        auto searchGate = std::make_shared<Notifier>();
        f.transport().on("POST", test::calculatePath,
                         test::held(FakeTransport::envelope(test::calculationData(100, 101, 0.9)),
                                    calculationGate));
        f.transport().on("POST", test::calculatePath,
                         FakeTransport::envelope(test::calculationData(120, 201)));
        f.transport().on("GET", test::searchPath,
                         test::held(FakeTransport::envelope(test::angelicaAt(2)), searchGate));
        f.store.addMedicine(test::herb(101, QStringLiteral("当归"), 9));
        QVERIFY(f.requested("POST", test::calculatePath));

        auto switching = f.store.selectPharmacy(test::secondPharmacy());
        QVERIFY(f.requested("GET", test::searchPath));
        if (editMeanwhile)
            f.store.updateMedicineDosage(0, 12);
        else
            Q_EMIT calculationGate->fired(); // the old price reply merges its prices
        test::drain();
        QCOMPARE(f.store.state().selectedMedicines[0].price, editMeanwhile ? 0.3 : 0.9);
        Q_EMIT searchGate->fired();
        test::drain();
        QVERIFY(test::waitForValue(std::move(switching)).isOk());
        if (editMeanwhile)
            Q_EMIT calculationGate->fired(); // superseded by the edit's own calculation
        test::drain();
        QVERIFY(f.settled());

        const DraftState& s = f.store.state();
        QCOMPARE(s.selectedPharmacy->id, editMeanwhile ? 1 : 2);
        QCOMPARE(s.selectedMedicines.size(), 1);
        QCOMPARE(s.selectedMedicines[0].id, editMeanwhile ? 101 : 201);
        QCOMPARE(s.selectedMedicines[0].dosage, editMeanwhile ? 12.0 : 9.0);
        QCOMPARE(s.selectedMedicines[0].pharmacyId, editMeanwhile ? 1 : 2);
    }

    void failedRematchChangesNothing() {
        DraftFixture f;
        f.initialize();
        f.priceEverything();
        f.transport().on("GET", test::searchPath, FakeTransport::envelope(QJsonArray()));
        f.store.addMedicine(test::herb(101, QStringLiteral("当归"), 9));
        const Status switched = test::waitForValue(f.store.selectPharmacy(test::secondPharmacy()));
        QCOMPARE(switched.error(), QStringLiteral("新药房无法准确匹配「当归」，请核对药材和单位"));
        QCOMPARE(f.store.state().selectedPharmacy->id, 1);
        QCOMPARE(f.store.state().selectedMedicines[0].id, 101);
    }

    void templateApplication_data() {
        QTest::addColumn<bool>("resetMeanwhile");
        QTest::newRow("applied") << false;
        QTest::newRow("reset meanwhile") << true;
    }
    void templateApplication() {
        QFETCH(bool, resetMeanwhile);
        DraftFixture f;
        f.initialize();
        f.priceEverything();
        f.store.setDoses(5);
        f.store.setPatientInfo(test::patient(QStringLiteral("李芳")));
        f.store.setDosageFormWithParams(QStringLiteral("raw"), {}); // not the service's first
        auto gate = std::make_shared<Notifier>();
        f.transport().on("GET", test::searchPath,
                         test::held(FakeTransport::envelope(test::angelicaAt(1)), gate));

        auto applying = f.store.applyPrescriptionTemplate(angelicaTemplate());
        QVERIFY(f.requested("GET", test::searchPath));
        if (resetMeanwhile)
            f.store.resetPrescription();
        Q_EMIT gate->fired();
        test::drain();
        const Status applied = test::waitForValue(std::move(applying));
        QVERIFY(f.settled());

        const DraftState& s = f.store.state();
        if (resetMeanwhile) {
            QCOMPARE(applied.error(), QStringLiteral("药房或处方已变更，请重新应用模板"));
            QVERIFY(s.selectedMedicines.isEmpty());
            QVERIFY(!f.store.hasDraft());
            return;
        }
        QVERIFY(applied.isOk());
        QCOMPARE(s.selectedMedicines.size(), 1);
        QCOMPARE(s.selectedMedicines[0].dosage, 9.0);
        QCOMPARE(s.doses, 1.0);
        // The template's form is not taken over, and the doctor's is not swapped for the first.
        QCOMPARE(s.dosageForm.key, QStringLiteral("raw"));
        QCOMPARE(s.dosageForm.served->name, QStringLiteral("不代煎"));
        QCOMPARE(s.patientInfo->name, QStringLiteral("李芳"));
    }

    void addMedicineMergesOnlyMatchedLines_data() {
        QTest::addColumn<qint64>("firstId");
        QTest::addColumn<qint64>("secondId");
        QTest::addColumn<int>("lines");
        QTest::newRow("same matched herb") << qint64(101) << qint64(101) << 1;
        QTest::newRow("two unmatched herbs") << qint64(0) << qint64(0) << 2;
        QTest::newRow("different herbs") << qint64(101) << qint64(102) << 2;
    }
    void addMedicineMergesOnlyMatchedLines() {
        QFETCH(qint64, firstId);
        QFETCH(qint64, secondId);
        QFETCH(int, lines);
        DraftFixture f;
        f.store.addMedicine(test::herb(firstId, QStringLiteral("当归"), 6), false);
        f.store.addMedicine(test::herb(secondId, QStringLiteral("白术"), 3), false);
        const auto& s = f.store.state().selectedMedicines;
        QCOMPARE(s.size(), lines);
        QCOMPARE(s[0].dosage, lines == 1 ? 9.0 : 6.0);
        QCOMPARE(s[0].name, QStringLiteral("当归"));
    }

    void resetThenInitializePicksAnAddressOnlyWithoutPatient_data() {
        QTest::addColumn<bool>("hadPatient");
        QTest::newRow("draft had a patient") << true;
        QTest::newRow("draft without patient") << false;
    }
    void resetThenInitializePicksAnAddressOnlyWithoutPatient() {
        QFETCH(bool, hadPatient);
        DraftFixture f;
        f.initialize();
        f.priceEverything();
        QVERIFY(f.store.state().selectedAddress);
        if (hadPatient)
            f.store.setPatientInfo(test::patient(QStringLiteral("李芳")));
        f.store.resetPrescription();
        QVERIFY(!f.store.state().selectedAddress);
        f.initialize();
        QCOMPARE(f.store.state().selectedAddress.has_value(), !hadPatient);
        QCOMPARE(f.store.state().selectedPharmacy->id, 1);
    }

    void accountChangeEmptiesDraftAndTemplates() {
        DraftFixture f;
        f.priceEverything();
        f.transport().on(
            "GET", QStringLiteral("/prescription/templates"),
            FakeTransport::envelope(QJsonObject{
                {QStringLiteral("list"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1}}}}}));
        f.initialize();
        QCOMPARE(f.store.state().prescriptionTemplates.size(), 2);
        QCoro::waitFor(f.ctx.app().templates().loadPrescriptionTemplates());
        f.store.setPatientInfo(test::patient(QStringLiteral("李芳")));
        f.store.addMedicine(test::herb(101, QStringLiteral("当归"), 9));
        f.store.setServiceMode(QStringLiteral("decoction"));
        QVERIFY(f.settled());

        // The previous doctor's saved addresses arrive after the change.
        auto gate = std::make_shared<Notifier>();
        f.transport().on("GET", QStringLiteral("/user/addresses"),
                         test::held(FakeTransport::envelope(QJsonObject()), gate));
        auto lateLoad = f.store.loadDeliveryAddresses();
        f.ctx.app().auth().runAccountChange();
        Q_EMIT gate->fired();
        test::drain();
        QCoro::waitFor(std::move(lateLoad));

        const DraftState& s = f.store.state();
        QVERIFY(!f.store.hasDraft());
        QVERIFY(!s.calculation && !s.medicineCalculation);
        QVERIFY(s.pharmacies.isEmpty() && !s.selectedPharmacy);
        QVERIFY(s.dosageForms.isEmpty() && !s.dosageForm.served);
        QVERIFY(s.addresses.isEmpty() && !s.selectedAddress);
        QVERIFY(s.prescriptionTemplates.isEmpty());
        QCOMPARE(s.serviceMode, QStringLiteral("raw"));
        QVERIFY(!s.initialized);
        QVERIFY(f.ctx.app().templates().systemPrescription().isEmpty());
        QVERIFY(f.ctx.app().templates().personalPrescription().isEmpty());
    }

    // Another patient keeps the herbs and their doses; everything about the previous patient goes,
    // and no saved address is put in again by itself.
    void replacePatientStartsTheNewPatientClean() {
        DraftFixture f;
        f.priceEverything();
        f.initialize();
        QVERIFY(f.store.state().selectedAddress);
        f.store.setPatientInfo(test::patient(QStringLiteral("李芳")));
        MedicineItem angelica = test::herb(101, QStringLiteral("当归"), 9);
        angelica.note = QStringLiteral("后下");
        f.store.addMedicine(angelica);
        f.store.setMedicalAdvice(QStringLiteral("忌生冷"));
        f.store.setPrescriptionNote(QStringLiteral("加急"));
        f.store.setSignaturePoints({QPointF(0.2, 0.4), std::nullopt});
        f.store.selectStoredSignature(7, QStringLiteral("https://img.test/s.png"));
        QVERIFY(f.settled());

        f.store.replacePatient(test::patient(QStringLiteral("王敏")));
        const DraftState& s = f.store.state();
        QCOMPARE(s.patientInfo->name, QStringLiteral("王敏"));
        QVERIFY(s.signaturePoints.isEmpty());
        QVERIFY(!s.selectedSignatureId && !s.selectedSignatureImageUrl);
        QVERIFY(!s.selectedAddress);
        QVERIFY(s.medicalAdvice.isEmpty());
        QVERIFY(s.prescriptionNote.isEmpty());
        QCOMPARE(s.selectedMedicines.size(), 1);
        QCOMPARE(s.selectedMedicines[0].dosage, 9.0);
        QVERIFY(!s.selectedMedicines[0].note);
        QCoro::waitFor(f.store.loadDeliveryAddresses()); // the address stays for the doctor to pick
        QVERIFY(!f.store.state().selectedAddress);
        QVERIFY(f.settled());
    }

    // An answer for an older keyword that arrives late never replaces the newer results.
    void lateSearchAnswerIsDropped() {
        DraftFixture f;
        f.initialize();
        auto gate = std::make_shared<Notifier>();
        f.transport().on("GET", test::searchPath,
                         test::held(FakeTransport::envelope(QJsonArray{QJsonObject{
                                        {QStringLiteral("id"), 301},
                                        {QStringLiteral("name"), QStringLiteral("当药")}}}),
                                    gate));
        f.transport().on("GET", test::searchPath, FakeTransport::envelope(test::angelicaAt(1)));
        auto older = f.store.searchMedicines(QStringLiteral("当"));
        QCoro::waitFor(f.store.searchMedicines(QStringLiteral("当归")));
        QCOMPARE(f.store.state().searchResults.size(), 1);
        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(older));

        const DraftState& s = f.store.state();
        QCOMPARE(s.searchKeyword, QStringLiteral("当归"));
        QCOMPARE(s.searchResults.size(), 1);
        QCOMPARE(s.searchResults[0].name, QStringLiteral("当归"));
        QVERIFY(!s.isSearching);
    }

    void calculationErrorTexts_data() {
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("time-out") << FakeTransport::timeout()
                                  << QStringLiteral("费用计算超时，请检查网络后重试");
        QTest::newRow("408") << FakeTransport::envelope(QJsonValue(), 408, QStringLiteral("busy"))
                             << QStringLiteral("费用计算超时，请检查网络后重试");
        QTest::newRow("refused with a text")
            << FakeTransport::envelope(QJsonValue(), 400, QStringLiteral("药房已停业"))
            << QStringLiteral("药房已停业");
    }
    void calculationErrorTexts() {
        QFETCH(FakeTransport::Reply, reply);
        QFETCH(QString, error);
        DraftFixture f;
        f.transport().on("POST", test::calculatePath, reply);
        f.initialize();
        f.store.addMedicine(test::herb(101, QStringLiteral("当归"), 9));
        QVERIFY(f.settled());
        QCOMPARE(f.store.state().calculationError, error);
        QVERIFY(!f.store.state().calculation);
        // A failure that carries no text for the doctor gets the general one.
        QCOMPARE(calculationErrorText(Failure::general(QStringLiteral("socket closed"))),
                 QStringLiteral("费用计算失败，请重试"));
        QCOMPARE(calculationErrorText(Failure::timeout()),
                 QStringLiteral("费用计算超时，请检查网络后重试"));
    }

    void hasDraft_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing") << 0 << false;
        QTest::newRow("blank advice") << 1 << false;
        QTest::newRow("note") << 2 << true;
        QTest::newRow("stroke break only") << 3 << false;
        QTest::newRow("signature point") << 4 << true;
        QTest::newRow("stored signature") << 5 << true;
        QTest::newRow("pending herb") << 6 << true;
    }
    void hasDraft() {
        QFETCH(int, change);
        QFETCH(bool, expected);
        DraftFixture f;
        f.initialize(); // chosen pharmacy, form and address are no draft yet
        switch (change) {
        case 1:
            f.store.setMedicalAdvice(QStringLiteral("  \n "));
            break;
        case 2:
            f.store.setPrescriptionNote(QStringLiteral("加急"));
            break;
        case 3:
            f.store.setSignaturePoints({std::nullopt});
            break;
        case 4:
            f.store.setSignaturePoints({QPointF(0.2, 0.4), std::nullopt});
            break;
        case 5:
            f.store.selectStoredSignature(8, QStringLiteral("/sig/8.png"));
            break;
        case 6:
            f.store.setPendingOcrMedicines({pendingHerb()});
            break;
        }
        QCOMPARE(f.store.hasDraft(), expected);
    }
};

QTEST_GUILESS_MAIN(TestDraftStore)
#include "tst_draft_store.moc"
