#include "medicine_editor_fixture.h"

#include "core/feedback.h"
#include "prescription/medicine_editor.h"

#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

// An editor over the fixture's draft, with its notices collected.
struct Editor {
    MedicineEditorFixture& f;
    QObject host;
    Feedback feedback;
    QList<Notice> notices;
    MedicineEditor* editor;

    explicit Editor(MedicineEditorFixture& fixture)
        : f(fixture),
          editor(new MedicineEditor(f.store, f.ctx.app().prescriptionService(), feedback)) {
        feedback.attachHost(&host);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        f.holdPauses(*editor);
    }
    ~Editor() { delete editor; }
    MedicineEditor* operator->() { return editor; }
    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last().text; }
    QStringList names() const {
        QStringList result;
        for (const MedicineItem& item : editor->items())
            result.append(item.name);
        return result;
    }
};

} // namespace

class TestMedicineEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each keystroke restarts the pause; only the last one searches. Enter searches at once and
    // the pause running out afterwards adds nothing.
    void typingSearchesOnceWhenItRests_data() {
        QTest::addColumn<bool>("enter");
        QTest::newRow("pause ends") << false;
        QTest::newRow("Enter before the pause ends") << true;
    }
    void typingSearchesOnceWhenItRests() {
        QFETCH(bool, enter);
        MedicineEditorFixture f;
        Editor e(f);
        for (const QString& text : {QStringLiteral("黄"), QStringLiteral("当"),
                                    QStringLiteral("当归"), QStringLiteral("归")})
            e->typeKeyword(text);
        QCOMPARE(f.delays, QList<int>(4, MedicineEditor::searchDelayMs));
        QCOMPARE(f.searches(), 0);
        if (enter) {
            e->submitKeyword(QStringLiteral("归"));
            drain();
            QCOMPARE(f.searches(), 1);
        }
        f.fireDeferred();
        QCOMPARE(f.searches(), 1);
        QVERIFY(!e->searching());
        QCOMPARE(e->results().size(), 1);
        QCOMPARE(e->results()[0].name, QStringLiteral("当归"));
    }

    // A hit comes in without a dosage; a second add of the same herb is refused.
    void addingHits() {
        MedicineEditorFixture f;
        Editor e(f);
        e->submitKeyword(QStringLiteral("黄芪"));
        drain();
        QCOMPARE(e->results().size(), 1);
        const MedicineItem hit = e->results()[0];
        QVERIFY(!e->isAdded(hit.id));
        e->addHit(hit);
        QCOMPARE(e->lines().size(), 1);
        QCOMPARE(e->lines()[0].item.dosage, 0.0);
        QVERIFY(e->isAdded(hit.id));
        e->addHit(hit);
        QCOMPARE(e->lines().size(), 1);
        QCOMPARE(e.lastNotice(), QStringLiteral("该药材已添加，请在右侧调整用量"));
        QVERIFY(f.store.state().selectedMedicines.isEmpty()); // nothing reaches the draft yet
    }

    void dosageEdits() {
        MedicineEditorFixture f;
        f.store.addMedicine(f.line(QStringLiteral("当归"), 0));
        Editor e(f);
        const quint64 key = e->lines()[0].key;
        e->stepDosage(key, -1);
        QCOMPARE(e->lines()[0].item.dosage, 0.0);
        e->stepDosage(key, 1);
        e->stepDosage(key, 1);
        QCOMPARE(e->lines()[0].item.dosage, 2.0);
        for (const QString& refused :
             {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-3"), QString()})
            QVERIFY2(!e->commitDosageText(key, refused), qPrintable(refused));
        QCOMPARE(e->lines()[0].item.dosage, 2.0);
        QVERIFY(e->commitDosageText(key, QStringLiteral("12.5")));
        QCOMPARE(e->lines()[0].item.dosage, 12.5);
    }

    // The minus step never takes a dosage below nothing: a step that would leaves it.
    void minusStepStaysAtOrAboveZero_data() {
        QTest::addColumn<double>("dosage");
        QTest::addColumn<double>("after");
        QTest::newRow("half a gram stays") << 0.5 << 0.5;
        QTest::newRow("one gram to none") << 1.0 << 0.0;
        QTest::newRow("one and a half") << 1.5 << 0.5;
        QTest::newRow("none stays") << 0.0 << 0.0;
    }
    void minusStepStaysAtOrAboveZero() {
        QFETCH(double, dosage);
        MedicineEditorFixture f;
        f.store.addMedicine(f.line(QStringLiteral("当归"), 0));
        Editor e(f);
        const quint64 key = e->lines()[0].key;
        e->setDosage(key, dosage);
        e->stepDosage(key, -1);
        QTEST(e->lines()[0].item.dosage, "after");
    }

    // A recognition is not started while the lines are re-matched for another pharmacy; its
    // import would be refused anyway.
    void recognitionWaitsForTheSwitch() {
        MedicineEditorFixture f;
        f.store.addMedicine(f.line(QStringLiteral("当归"), 6));
        Editor e(f);
        f.exactGate = std::make_shared<Notifier>();
        auto switching = e->switchPharmacy(2);
        QVERIFY(!e->beginRecognition());
        QCOMPARE(e.lastNotice(), QStringLiteral("正在切换药房，请稍候"));
        QVERIFY(!e->busy());
        for (int round = 0; round < 8 && !switching.isReady(); ++round) {
            Q_EMIT f.exactGate->fired();
            drain();
        }
        QCoro::waitFor(std::move(switching));
        QVERIFY(e->beginRecognition());
        QVERIFY(e->busy());
        e->endRecognition();
    }

    void finishRefusals_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("dosages");
        QTest::addColumn<QString>("message");
        const QStringList five = catalogueNames.mid(0, 5);
        QTest::newRow("five without dosage")
            << five << QList<double>(5, 0)
            << QStringLiteral("请填写「当归、黄芪、党参等5味药材」的用量");
        QTest::newRow("two without dosage") << catalogueNames.mid(0, 3) << QList<double>{6, 0, 0}
                                            << QStringLiteral("请填写「黄芪、党参」的用量");
        QTest::newRow("nothing at all")
            << QStringList() << QList<double>() << QStringLiteral("请至少添加一味药材");
        QTest::newRow("unmatched line") << QStringList{QStringLiteral("未知草")} << QList<double>{6}
                                        << QStringLiteral("请先匹配所有药材后再完成");
    }
    void finishRefusals() {
        QFETCH(QStringList, names);
        QFETCH(QList<double>, dosages);
        QFETCH(QString, message);
        MedicineEditorFixture f;
        Editor e(f);
        for (qsizetype i = 0; i < names.size(); ++i) {
            MedicineItem item = f.line(names[i], dosages[i]);
            if (!catalogueNames.contains(names[i]))
                item.id = 0;
            e->addHit(item);
            if (dosages[i] > 0)
                e->setDosage(e->lines().last().key, dosages[i]);
        }
        QVERIFY(!e->finish());
        QCOMPARE(e.lastNotice(), message);
        QVERIFY(f.store.state().selectedMedicines.isEmpty());
    }

    // The copy replaces the draft's lines; pending herbs alone are enough.
    void finishWritesTheDraft_data() {
        QTest::addColumn<bool>("withLines");
        QTest::newRow("lines and pending herbs") << true;
        QTest::newRow("only pending herbs") << false;
    }
    void finishWritesTheDraft() {
        QFETCH(bool, withLines);
        MedicineEditorFixture f;
        PendingMedicine pending;
        pending.name = QStringLiteral("龙骨");
        pending.dosage = 15;
        pending.reason = QStringLiteral("药库没有匹配");
        f.store.setPendingOcrMedicines({pending});
        if (withLines) {
            f.store.addMedicine(f.line(QStringLiteral("当归"), 6));
            f.store.addMedicine(f.line(QStringLiteral("黄芪"), 9));
        }
        Editor e(f);
        if (withLines) {
            e->setDosage(e->lines().first().key, 10);
            e->addHit(f.line(QStringLiteral("川芎"), 0));
            e->setDosage(e->lines().last().key, 3);
            e->removeLine(e->lines()[1].key);
        }
        QVERIFY(e->finish());
        const DraftState& s = f.store.state();
        QCOMPARE(s.pendingOcrMedicines, QList<PendingMedicine>{pending});
        if (!withLines) {
            QVERIFY(s.selectedMedicines.isEmpty());
            return;
        }
        QCOMPARE(s.selectedMedicines, e->items());
        QCOMPARE(s.selectedMedicines.size(), 2);
        QCOMPARE(s.selectedMedicines[0].dosage, 10.0);
        QCOMPARE(s.selectedMedicines[1].name, QStringLiteral("川芎"));
    }

    void leavingWithoutFinishKeepsTheDraft() {
        MedicineEditorFixture f;
        f.store.addMedicine(f.line(QStringLiteral("当归"), 6));
        const QList<MedicineItem> before = f.store.state().selectedMedicines;
        {
            Editor e(f);
            e->clearLines();
            e->addHit(f.line(QStringLiteral("川芎"), 0));
        }
        QCOMPARE(f.store.state().selectedMedicines, before);
    }

    void shownPrices_data() {
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("toggled");
        QTest::newRow("coefficient 1.2") << 1.2 << 0.6 << 0.5;
        QTest::newRow("coefficient 1: toggle does nothing") << 1.0 << 0.5 << 0.5;
        QTest::newRow("unusable coefficient counts as 1") << -2.0 << 0.5 << 0.5;
    }
    void shownPrices() {
        QFETCH(double, multiplier);
        QFETCH(double, shown);
        QFETCH(double, toggled);
        MedicineEditorFixture f;
        f.store.addMedicine(f.line(QStringLiteral("当归"), 10));
        Editor e(f);
        e->setCoefficient(multiplier);
        const MedicineItem item = e->lines()[0].item;
        QCOMPARE(e->shownPrice(item), shown);
        QCOMPARE(e->estimate(), shown * 10);
        e->toggleRealPrice();
        QCOMPARE(e->shownPrice(item), toggled);
    }

    // The re-matched lines come back only for the lines the doctor still has; adding and
    // finishing wait for the switch.
    void lineRemovedDuringSwitchStaysRemoved() {
        MedicineEditorFixture f;
        f.store.addMedicine(f.line(QStringLiteral("当归"), 6));
        f.store.addMedicine(f.line(QStringLiteral("黄芪"), 9));
        f.store.addMedicine(f.line(QStringLiteral("党参"), 12));
        Editor e(f);
        f.exactGate = std::make_shared<Notifier>();
        auto switching = e->switchPharmacy(2);
        QVERIFY(e->switching());
        e->removeLine(e->lines()[1].key);
        e->addHit(f.line(QStringLiteral("川芎"), 0));
        QCOMPARE(e.lastNotice(), QStringLiteral("正在切换药房，请稍候"));
        QVERIFY(!e->finish());
        for (int round = 0; round < 8 && !switching.isReady(); ++round) {
            Q_EMIT f.exactGate->fired();
            drain();
        }
        QCoro::waitFor(std::move(switching));
        QVERIFY(!e->switching());
        QCOMPARE(f.store.state().selectedPharmacy->id, 2);
        QCOMPARE(e.names(), (QStringList{QStringLiteral("当归"), QStringLiteral("党参")}));
        QCOMPARE(e->lines()[0].item.id, catalogueId(2, QStringLiteral("当归")));
        QCOMPARE(e->lines()[1].item.dosage, 12.0);
    }

    // The doctor leaves while the re-match is under way: neither the draft nor anything else
    // changes when the answer comes.
    void switchAnswerAfterLeavingChangesNothing() {
        MedicineEditorFixture f;
        f.store.addMedicine(f.line(QStringLiteral("当归"), 6));
        const QList<MedicineItem> before = f.store.state().selectedMedicines;
        auto gate = std::make_shared<Notifier>();
        f.exactGate = gate;
        std::optional<QCoro::Task<>> switching;
        {
            Editor e(f);
            switching.emplace(e->switchPharmacy(2));
            QVERIFY(f.requested("GET", searchPath));
        }
        Q_EMIT gate->fired();
        drain();
        QVERIFY(switching->isReady());
        QCOMPARE(f.store.state().selectedPharmacy->id, 1);
        QCOMPARE(f.store.state().selectedMedicines, before);
    }

    void switchFailureKeepsTheLines() {
        MedicineEditorFixture f;
        MedicineItem unknown = f.line(QStringLiteral("当归"), 6);
        unknown.name = QStringLiteral("无名草");
        f.store.addMedicine(unknown);
        Editor e(f);
        QCoro::waitFor(e->switchPharmacy(2));
        QCOMPARE(e.lastNotice(), QStringLiteral("新药房无法准确匹配「无名草」，请核对药材和单位"));
        QCOMPARE(e->items(), f.store.state().selectedMedicines);
        QCOMPARE(f.store.state().selectedPharmacy->id, 1);
        QVERIFY(!e->switching());
    }

    // Matched herbs join the lines, the rest wait in the pending list; the form is reset when
    // the import is finished.
    void importSplitsMatchedAndPending() {
        MedicineEditorFixture f;
        f.store.addMedicine(f.line(QStringLiteral("当归"), 6));
        Editor e(f);
        RecognizedMedicine known;
        known.name = QStringLiteral("当归");
        known.dosage = 3;
        RecognizedMedicine unknown;
        unknown.name = QStringLiteral("龙骨");
        unknown.dosage = 15;
        const bool imported = waitForValue(e->importHerbs({known, unknown}, false));
        QVERIFY(imported);
        QCOMPARE(e.lastNotice(), QStringLiteral("已导入 1 味药材，1 味待处理"));
        QCOMPARE(e->lines().size(), 1);
        QCOMPARE(e->lines()[0].item.dosage, 9.0);
        QCOMPARE(e->pending().size(), 1);
        QCOMPARE(e->pending()[0].herb.name, QStringLiteral("龙骨"));
        QVERIFY(e->formNeedsReset());
        QVERIFY(!e->busy());
    }

    // The page goes (a sign-out, an ended session) while herbs are matched: the busy overlay
    // goes with it at once, not when the late answer comes.
    void busyOverlayGoesWithTheEditor_data() {
        QTest::addColumn<bool>("fromTemplate");
        QTest::newRow("recognised herbs") << false;
        QTest::newRow("template") << true;
    }
    void busyOverlayGoesWithTheEditor() {
        QFETCH(bool, fromTemplate);
        MedicineEditorFixture f;
        Editor e(f);
        f.exactGate = std::make_shared<Notifier>();
        std::optional<QCoro::Task<>> applying;
        std::optional<QCoro::Task<bool>> importing;
        if (fromTemplate) {
            TemplateItem item;
            item.herb_name = QStringLiteral("当归");
            item.quantity = 6;
            PrescriptionTemplate tpl;
            tpl.title = QStringLiteral("当归方");
            tpl.items = {item};
            applying.emplace(e->applyTemplate(tpl));
        } else {
            RecognizedMedicine herb;
            herb.name = QStringLiteral("当归");
            herb.dosage = 6;
            importing.emplace(e->importHerbs({herb}, false));
        }
        const auto ended = [&] {
            return applying ? applying->isReady() : importing->isReady();
        };
        QVERIFY(e.feedback.busy());
        delete e.editor;
        e.editor = nullptr;
        QVERIFY(!e.feedback.busy());
        for (int round = 0; round < 8 && !ended(); ++round) {
            Q_EMIT f.exactGate->fired();
            drain();
        }
        QVERIFY(!e.feedback.busy());
    }

    void shortReasons_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not in the catalogue")
            << QStringLiteral("药库没有匹配的药材")
            << QStringLiteral("当前药房未找到匹配药材，请核对药名");
        QTest::newRow("not unique") << QStringLiteral("药库有多个唯一同名候选")
                                    << QStringLiteral("药材无法唯一匹配，请手动核对");
        QTest::newRow("other") << QStringLiteral("单位无法换算") << QStringLiteral("单位无法换算");
    }
    void shortReasons() {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        QCOMPARE(shortPendingReason(reason), shown);
    }
};

QTEST_GUILESS_MAIN(TestMedicineEditor)
#include "tst_medicine_editor.moc"
