#include "prescription/detail_editor.h"
#include "prescription/detail_editor_forms.h"
#include "prescription/draft_fixture.h"
#include "prescription/prescription_service.h"

#include <QJsonDocument>
#include <QTest>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

struct Editing {
    DraftFixture draft;
    std::unique_ptr<DetailEditor> editor;

    Editing() {
        draft.initialize();
        draft.store.addMedicine(herb(101, QStringLiteral("当归"), 10), false);
        draft.store.addMedicine(herb(102, QStringLiteral("川芎"), 6.5), false);
    }
    DetailEditor& open() {
        editor = std::make_unique<DetailEditor>(draft.store, draft.ctx.app().prescriptionService(),
                                                draft.ctx.app().templateService());
        return *editor;
    }
    // The service's dosage forms from now on, by name.
    void serveForms(const QStringList& names) {
        QJsonArray forms;
        for (const QString& name : names)
            forms.append(QJsonObject{{QStringLiteral("name"), name}});
        draft.transport().replace("GET", QStringLiteral("/prescription/dosage-forms"),
                                  FakeTransport::envelope(forms));
        QCoro::waitFor(draft.store.loadDosageForms());
    }
    // Everything but the form's own fields, so that saving gets to the form.
    DetailEditor& openReady(const QString& key) {
        DetailEditor& editor = open();
        editor.setDosesText(QStringLiteral("7"));
        editor.chooseForm(key);
        editor.setMethod(QStringLiteral("内服"));
        editor.setFrequency(QStringLiteral("1天2次"));
        return editor;
    }
    QJsonObject lastPreview() {
        const HttpRequest* request = draft.transport().last("POST", calculatePath);
        return request ? QJsonDocument::fromJson(*request->body).object() : QJsonObject();
    }
};

QString joined(const QList<ProcessingDetail>& rows) {
    QStringList parts;
    for (const ProcessingDetail& row : rows)
        parts.append(row.label + u'=' + row.value);
    return parts.join(u'|');
}

QJsonObject feeReply(double fee) {
    QJsonObject data = calculationData(100);
    data.insert(QStringLiteral("processing_fee"), fee);
    data.insert(QStringLiteral("processing_details"),
                QJsonArray{QJsonObject{{QStringLiteral("label"), QStringLiteral("制作费")},
                                       {QStringLiteral("value"), QStringLiteral("¥%1").arg(fee)}}});
    return data;
}

DosageForm serviceForm(const QString& name, const QString& displayName = {}) {
    DosageForm form;
    form.name = name;
    form.displayName = displayName;
    return form;
}

} // namespace

class TestDetailEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWithoutAFormAndPreselectsTheVolume() {
        Editing e;
        DetailEditor& editor = e.open();
        QVERIFY(!editor.formKey());
        QVERIFY(editor.fee().breakdown().rows.isEmpty());
        QCOMPARE(editor.dosesText(), QStringLiteral("1"));
        QCOMPARE(editor.herbWeightPerDose(), 16.5);
        editor.chooseForm(QStringLiteral("decoction"));
        QCOMPARE(editor.paramText(QStringLiteral("package_volume")), QStringLiteral("200"));
        editor.chooseForm(QStringLiteral("pill-water"));
        QCOMPARE(editor.params(),
                 QJsonObject({{QStringLiteral("need_carry_bag"), QStringLiteral("不需要")}}));
    }

    void switchingToPasteDropsThePillParameters() {
        Editing e;
        DetailEditor& editor = e.open();
        editor.chooseForm(QStringLiteral("pill-honey"));
        editor.setNumberText(QStringLiteral("package_weight"), QStringLiteral(" 2.50 "));
        editor.setChoice(QStringLiteral("need_carry_bag"), QStringLiteral("需要"));
        QCOMPARE(editor.numberText(QStringLiteral("package_weight")), QStringLiteral(" 2.50 "));
        QCOMPARE(editor.params().value(u"package_weight").toDouble(), 2.5);
        editor.setNumberText(QStringLiteral("package_weight"), QStringLiteral("2.5x"));
        QVERIFY(!editor.params().contains(u"package_weight"));
        editor.setNumberText(QStringLiteral("package_weight"), QStringLiteral("3"));

        editor.chooseForm(QStringLiteral("paste"));
        QVERIFY(editor.params().isEmpty());
        QVERIFY(editor.numberText(QStringLiteral("package_weight")).isEmpty());
        QVERIFY(editor.numberText(QStringLiteral("package_count")).isEmpty());
    }

    void carryBagComparesAsYesOrNo() {
        Editing e;
        e.draft.store.setDosageFormWithParams(QStringLiteral("pill-water"),
                                              {{QStringLiteral("need_carry_bag"), true}});
        DetailEditor& editor = e.open();
        const DosageFormField& bag = editor.form()->fields.last();
        QVERIFY(editor.isChosen(bag, QStringLiteral("需要")));
        QVERIFY(!editor.isChosen(bag, QStringLiteral("不需要")));
        QVERIFY(!editor.params().contains(u"dosage_form"));
    }

    void dosesKeepDigitsOnly() {
        Editing e;
        DetailEditor& editor = e.open();
        editor.setDosesText(QStringLiteral("1a2"));
        QCOMPARE(editor.dosesText(), QStringLiteral("12"));
        QCOMPARE(editor.doses(), 12.0);
        editor.setDosesText(QStringLiteral("99999999999999999999"));
        QCOMPARE(editor.dosesText(), QStringLiteral("9999"));
        editor.setDosesText(QStringLiteral("0"));
        QVERIFY(!editor.dosesValid());
        editor.increaseDoses();
        QCOMPARE(editor.dosesText(), QStringLiteral("1"));
        editor.decreaseDoses();
        QCOMPARE(editor.doses(), 1.0);
        editor.setDosesText(QString());
        QVERIFY(!editor.dosesValid());
    }

    // Each check in turn; nothing reaches the draft until all pass.
    void savingChecksInOrder() {
        Editing e;
        e.serveForms({QStringLiteral("汤剂"), QStringLiteral("浓缩丸")});
        DetailEditor& editor = e.open();
        editor.setDosesText(QString());
        QCOMPARE(editor.save(), std::optional<QString>(QStringLiteral("请填写付数")));
        editor.setDosesText(QStringLiteral("7"));
        QCOMPARE(editor.save(), std::optional<QString>(QStringLiteral("请选择剂型")));
        editor.chooseForm(QStringLiteral("pill-concentrated"));
        QCOMPARE(editor.save(), std::optional<QString>(QStringLiteral("请填写分装克数")));
        editor.setNumberText(QStringLiteral("package_weight"), QStringLiteral("6"));
        QCOMPARE(editor.save(), std::optional<QString>(QStringLiteral("请填写包装袋数")));
        editor.setNumberText(QStringLiteral("package_count"), QStringLiteral("30"));
        editor.setChoice(QStringLiteral("need_carry_bag"), QString()); // optional: never asked
        QCOMPARE(editor.save(), std::optional<QString>(QStringLiteral("请选择服用方式")));
        editor.setMethod(QStringLiteral("内服"));
        QCOMPARE(editor.save(), std::optional<QString>(QStringLiteral("请选择服用次数")));
        QCOMPARE(e.draft.store.state().doses, 1.0);
        QVERIFY(!e.draft.store.state().dosageForm.key);

        editor.setFrequency(QStringLiteral("1天2次"));
        editor.setNote(QStringLiteral("  加急  "));
        QVERIFY(!editor.save());
        const DraftState& state = e.draft.store.state();
        QCOMPARE(state.doses, 7.0);
        QCOMPARE(state.dosageForm.key, std::optional<QString>(QStringLiteral("pill-concentrated")));
        QCOMPARE(state.processingParams.value(u"package_count").toDouble(), 30.0);
        QCOMPARE(state.processingParams.value(u"dosage_form").toString(),
                 QStringLiteral("pill-concentrated"));
        QCOMPARE(state.prescriptionNote, QStringLiteral("加急"));
        QCOMPARE(state.medicalAdvice, QStringLiteral("服用方式：内服\n服用次数：1天2次"));
    }

    // The form the doctor chose is the one priced and sent; a form the service does not offer is
    // refused, never replaced by another one.
    void savingKeepsTheChosenForm_data() {
        QTest::addColumn<QStringList>("served");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("selected");
        QTest::newRow("paste not served")
            << QStringList{QStringLiteral("汤剂"), QStringLiteral("不代煎")}
            << QStringLiteral("paste") << QStringLiteral("暂不支持「膏方」剂型，请选择其他剂型")
            << QStringLiteral("汤剂");
        QTest::newRow("powder not served")
            << QStringList{QStringLiteral("汤剂")} << QStringLiteral("powder")
            << QStringLiteral("暂不支持「制散」剂型，请选择其他剂型") << QStringLiteral("汤剂");
        QTest::newRow("paste served")
            << QStringList{QStringLiteral("汤剂"), QStringLiteral("膏方")}
            << QStringLiteral("paste") << QString() << QStringLiteral("膏方");
    }
    void savingKeepsTheChosenForm() {
        QFETCH(QStringList, served);
        QFETCH(QString, key);
        QFETCH(QString, refusal);
        QFETCH(QString, selected);
        Editing e;
        e.serveForms(served);
        DetailEditor& editor = e.openReady(key);
        editor.setChoice(QStringLiteral("auxiliary_type"), QStringLiteral("蜂蜜"));
        editor.setChoice(QStringLiteral("packaging"), QStringLiteral("袋装"));
        editor.setNumberText(QStringLiteral("package_count"), QStringLiteral("20"));
        const std::optional<QString> refused = editor.save();
        QCOMPARE(refused.value_or(QString()), refusal);
        const DraftState& state = e.draft.store.state();
        QCOMPARE(state.dosageForm.served ? state.dosageForm.served->name : QString(), selected);
        QCOMPARE(state.dosageForm.key.has_value(), refusal.isEmpty());
        QCOMPARE(state.doses, refusal.isEmpty() ? 7.0 : 1.0);
    }

    // Weights and counts are numbers above 0; anything else names its field on saving and
    // reaches neither the draft nor the price.
    void numberFieldsTakePositiveNumbersOnly_data() {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("zero weight") << QStringLiteral("0") << QStringLiteral("30")
                                     << QStringLiteral("请填写大于 0 的分装克数");
        QTest::newRow("negative count") << QStringLiteral("6") << QStringLiteral("-5")
                                        << QStringLiteral("请填写大于 0 的包装袋数");
        QTest::newRow("exponent") << QStringLiteral("1e3") << QStringLiteral("30")
                                  << QStringLiteral("请填写大于 0 的分装克数");
        QTest::newRow("zero count") << QStringLiteral("6") << QStringLiteral("0.0")
                                    << QStringLiteral("请填写大于 0 的包装袋数");
        QTest::newRow("positive") << QStringLiteral(" 2.5 ") << QStringLiteral("30") << QString();
    }
    void numberFieldsTakePositiveNumbersOnly() {
        QFETCH(QString, weight);
        QFETCH(QString, count);
        QFETCH(QString, refusal);
        Editing e;
        e.serveForms({QStringLiteral("浓缩丸")});
        DetailEditor& editor = e.openReady(QStringLiteral("pill-concentrated"));
        editor.setNumberText(QStringLiteral("package_weight"), weight);
        editor.setNumberText(QStringLiteral("package_count"), count);
        QCOMPARE(editor.numberTextAccepted(QStringLiteral("package_weight")),
                 !refusal.contains(QStringLiteral("分装克数")));
        QCOMPARE(editor.save().value_or(QString()), refusal);
        if (refusal.isEmpty()) {
            QCOMPARE(e.draft.store.state().processingParams.value(u"package_weight").toDouble(),
                     2.5);
            return;
        }
        QVERIFY(!e.draft.store.state().dosageForm.key);
        for (const char* key : {"package_weight", "package_count"}) {
            const QJsonValue value = editor.params().value(QLatin1String(key));
            QVERIFY2(value.isUndefined() || value.toDouble() > 0, key);
        }
    }

    // An older draft may carry a weight of 0: it shows, and saving names it.
    void storedZeroIsRefusedOnSaving() {
        Editing e;
        e.serveForms({QStringLiteral("浓缩丸")});
        e.draft.store.setDosageFormWithParams(
            QStringLiteral("pill-concentrated"),
            {{QStringLiteral("package_weight"), 0}, {QStringLiteral("package_count"), 30}});
        DetailEditor& editor = e.openReady(QStringLiteral("pill-concentrated"));
        QCOMPARE(editor.numberText(QStringLiteral("package_weight")), QStringLiteral("0"));
        QCOMPARE(editor.save(), std::optional<QString>(QStringLiteral("请填写大于 0 的分装克数")));
    }

    void twoLineInstructionsRoundTrip() {
        Editing e;
        DetailEditor& editor = e.open();
        editor.chooseForm(QStringLiteral("decoction"));
        editor.setMethod(QStringLiteral("内服"));
        editor.setFrequency(QStringLiteral("1天3次"));
        editor.setInstructions(QStringLiteral("  先煎石膏\n饭后温服 "));
        QVERIFY(!editor.save());
        QCOMPARE(e.draft.store.state().medicalAdvice,
                 QStringLiteral("服用方式：内服\n服用次数：1天3次\n服用方法：先煎石膏\n饭后温服"));
        QCOMPARE(e.draft.store.state().dosageForm.served->name, QStringLiteral("汤剂"));

        DetailEditor& again = e.open();
        QCOMPARE(again.instructions(), QStringLiteral("先煎石膏\n饭后温服"));
        QCOMPARE(again.method(), QStringLiteral("内服"));
        QCOMPARE(again.frequency(), QStringLiteral("1天3次"));
        QCOMPARE(again.formKey(), std::optional<QString>(QStringLiteral("decoction")));
        QCOMPARE(again.paramText(QStringLiteral("package_volume")), QStringLiteral("200"));
    }

    void findsTheServiceForm_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<DosageForm>>("forms");
        QTest::addColumn<int>("expected");
        const auto forms = [](std::initializer_list<const char*> names) {
            QList<DosageForm> list;
            for (const char* name : names)
                list.append(serviceForm(QString::fromUtf8(name)));
            return list;
        };
        QTest::newRow("decoction not in 不代煎")
            << QStringLiteral("decoction") << forms({"不代煎", "代煎"}) << 1;
        QTest::newRow("raw not in 代煎") << QStringLiteral("raw") << forms({"代煎", "原药材"}) << 1;
        QTest::newRow("蜜丸 not in 大蜜丸")
            << QStringLiteral("pill-honey") << forms({"大蜜丸", "蜜丸"}) << 1;
        QTest::newRow("水蜜丸 before 大蜜丸")
            << QStringLiteral("pill-honey") << forms({"制丸（大蜜丸）", "水蜜丸"}) << 1;
        QTest::newRow("浓缩 kept apart")
            << QStringLiteral("pill-concentrated-honey") << forms({"浓缩丸", "浓缩水蜜丸"}) << 1;
        QTest::newRow("exact name first")
            << QStringLiteral("pill-water") << forms({"水泛丸", "制丸(水泛丸)"}) << 1;
        QTest::newRow("display name keyword")
            << QStringLiteral("pill-water")
            << QList<DosageForm>{serviceForm(QStringLiteral("granule"), QStringLiteral("颗粒")),
                                 serviceForm(QStringLiteral("wp"), QStringLiteral("传统水丸"))}
            << 1;
        QTest::newRow("by code")
            << QStringLiteral("paste")
            << QList<DosageForm>{serviceForm(QStringLiteral("raw"), QStringLiteral("不代煎")),
                                 serviceForm(QStringLiteral("paste"), QStringLiteral("膏方"))}
            << 1;
        QTest::newRow("none") << QStringLiteral("paste") << forms({"汤剂", "不代煎"}) << -1;
    }
    void findsTheServiceForm() {
        QFETCH(QString, key);
        QFETCH(QList<DosageForm>, forms);
        QFETCH(int, expected);
        const auto index = matchServiceDosageForm(key, forms);
        QCOMPARE(index ? static_cast<int>(*index) : -1, expected);
    }

    void estimatesLocally_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<int>("doses");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<double>("total");
        const QJsonObject bag{{QStringLiteral("need_carry_bag"), QStringLiteral("需要")}};
        QTest::newRow("raw") << QStringLiteral("raw") << QJsonObject() << 3
                             << QStringLiteral(
                                    "药材总重量=49.5g|制作方式=不代煎（原药材发货）|制作费=¥0")
                             << 0.0;
        QTest::newRow("decoction")
            << QStringLiteral("decoction") << QJsonObject() << 2
            << QStringLiteral("药材总重量=33.0g|包装量=200ml|基础制作费=待计算") << 0.0;
        QTest::newRow("pill without bag rows")
            << QStringLiteral("pill-water")
            << QJsonObject{{QStringLiteral("package_weight"), 5},
                           {QStringLiteral("need_carry_bag"), QStringLiteral("需要")}}
            << 2 << QStringLiteral("药材总重量=33.0g|分装克数=5g/袋|基础制作费=待计算") << 0.0;
        QTest::newRow("powder in one bag")
            << QStringLiteral("powder") << QJsonObject() << 1
            << QStringLiteral("药材总重量=16.5g|包装方式=不分装（一袋装）|基础制作费=待计算")
            << 0.0;
        QTest::newRow("paste incomplete")
            << QStringLiteral("paste")
            << QJsonObject{{QStringLiteral("packaging"), QStringLiteral("瓶装")}} << 1
            << QStringLiteral("药材总重量=16.5g|辅料类型=未选择|包装类型=瓶装|包装数量=0袋/"
                              "瓶|说明=需要选择辅料类型、包装方式并填写包装数量")
            << 0.0;
        QTest::newRow("paste complete")
            << QStringLiteral("paste")
            << QJsonObject{{QStringLiteral("auxiliary_type"), QStringLiteral("蜂蜜")},
                           {QStringLiteral("packaging"), QStringLiteral("袋装")},
                           {QStringLiteral("package_count"), 20}}
            << 1
            << QStringLiteral(
                   "药材总重量=16.5g|辅料类型=蜂蜜|包装类型=袋装|包装数量=20袋/瓶|制作费=待计算")
            << 0.0;
        QTest::newRow("brew with bags")
            << QStringLiteral("brew") << bag << 4
            << QStringLiteral("药材总重量=66.0g|包装方式=按付分装|手提袋=需要|手提袋数量=4个|"
                              "手提袋费=¥6.00|基础制作费=待计算")
            << 6.0;
        QTest::newRow("concentrated missing count")
            << QStringLiteral("pill-concentrated")
            << QJsonObject{{QStringLiteral("package_weight"), 6}} << 1
            << QStringLiteral(
                   "药材总重量=16.5g|分装克数=6g/袋|包装袋数=未填写|说明=请填写分装克数和包装袋数")
            << 0.0;
    }
    void estimatesLocally() {
        QFETCH(QString, key);
        QFETCH(QJsonObject, params);
        QFETCH(int, doses);
        QFETCH(QString, rows);
        QFETCH(double, total);
        const FeeBreakdown fee = localFeeEstimate(key, params, doses, 16.5);
        QCOMPARE(joined(fee.rows), rows);
        QCOMPARE(fee.total, total);
    }

    void hidesAmountsUnlessReal() {
        const QList<ProcessingDetail> rows{{QStringLiteral("药材总重量"), QStringLiteral("30.0g")},
                                           {QStringLiteral("制作费"), QStringLiteral("12.00")},
                                           {QStringLiteral("基础制作费"), QStringLiteral("待计算")},
                                           {QStringLiteral("包装"), QStringLiteral("5元/袋")},
                                           {QStringLiteral("辅料"), QStringLiteral("￥3")},
                                           {QStringLiteral("说明"), QStringLiteral("按付分装")}};
        QCOMPARE(joined(visibleFeeRows(rows, false)),
                 QStringLiteral("药材总重量=30.0g|说明=按付分装"));
        QCOMPARE(visibleFeeRows(rows, true).size(), rows.size());
        QCOMPARE(feeRowLabel(QStringLiteral("基础制作费")), QStringLiteral("制作费"));
    }

    // A slow first answer that arrives after a newer one is dropped; meanwhile the local
    // estimate shows, and after a failure it stays.
    void previewShowsOnlyTheNewestAnswer() {
        Editing e;
        DetailEditor& editor = e.open();
        QCOMPARE(e.draft.calculations(), 0);
        editor.fee().setDelay(1);
        auto gate = std::make_shared<Notifier>();
        e.draft.transport().on("POST", calculatePath,
                               held(FakeTransport::envelope(feeReply(11)), gate));
        e.draft.transport().on("POST", calculatePath, FakeTransport::envelope(feeReply(22)));
        e.draft.transport().on("POST", calculatePath, FakeTransport::failure());

        editor.chooseForm(QStringLiteral("decoction"));
        QVERIFY(e.draft.requested("POST", calculatePath));
        QVERIFY(editor.fee().isCalculating());
        QCOMPARE(joined(editor.fee().breakdown().rows),
                 QStringLiteral("药材总重量=16.5g|包装量=200ml|基础制作费=待计算"));
        const QJsonObject sent = e.lastPreview();
        QCOMPARE(sent.value(u"dosage_form").toString(), QStringLiteral("汤剂"));
        QCOMPARE(sent.value(u"receiver_address").toString(), QStringLiteral("北京市朝阳区"));
        QCOMPARE(sent.value(u"pharmacy_id").toInt(), 1);
        QCOMPARE(sent.value(u"processing_params").toObject(),
                 QJsonObject({{QStringLiteral("dosage_form"), QStringLiteral("decoction")},
                              {QStringLiteral("package_volume"), QStringLiteral("200")}}));

        editor.setDosesText(QStringLiteral("3"));
        QVERIFY(QTest::qWaitFor([&] { return editor.fee().breakdown().total == 22; }, 20000));
        QVERIFY(!editor.fee().isCalculating());
        Q_EMIT gate->fired();
        drain();
        QCOMPARE(editor.fee().breakdown().total, 22.0);
        QCOMPARE(joined(editor.fee().breakdown().rows), QStringLiteral("制作费=¥22"));

        editor.setChoice(QStringLiteral("package_volume"), QStringLiteral("150"));
        QVERIFY(e.draft.requested("POST", calculatePath, 3));
        QVERIFY(QTest::qWaitFor([&] { return !editor.fee().isCalculating(); }, 20000));
        QCOMPARE(joined(editor.fee().breakdown().rows),
                 QStringLiteral("药材总重量=49.5g|包装量=150ml|基础制作费=待计算"));

        editor.setDosesText(QString());
        QVERIFY(QTest::qWaitFor([&] { return editor.fee().breakdown().rows.size() == 1; }, 20000));
        QCOMPARE(joined(editor.fee().breakdown().rows),
                 QStringLiteral("说明=请先填写付数，再计算制作费"));
        QCOMPARE(e.draft.calculations(), 3);
    }

    // Figures of other inputs never pass for current ones: from a change until its answer the
    // card holds the new inputs' estimate as being worked out, and an answer still on its way
    // for earlier inputs is dropped.
    void previewNeverShowsFiguresOfOtherInputs() {
        Editing e;
        DetailEditor& editor = e.open();
        editor.fee().setDelay(1);
        auto gate = std::make_shared<Notifier>();
        e.draft.transport().on("POST", calculatePath, FakeTransport::envelope(feeReply(22)));
        e.draft.transport().on("POST", calculatePath,
                               held(FakeTransport::envelope(feeReply(33)), gate));
        editor.setDosesText(QStringLiteral("7"));
        editor.chooseForm(QStringLiteral("decoction"));
        QVERIFY(QTest::qWaitFor(
            [&] { return editor.fee().breakdown().total == 22 && !editor.fee().isCalculating(); },
            20000));

        const auto estimateNow = [&](const QString& key, int doses) {
            return joined(localFeeEstimate(key, editor.params(), doses, 16.5).rows);
        };
        // Still within the pause after the change.
        editor.fee().setDelay(60000);
        editor.chooseForm(QStringLiteral("pill-concentrated"));
        QVERIFY(editor.fee().isCalculating());
        QCOMPARE(joined(editor.fee().breakdown().rows), estimateNow(u"pill-concentrated"_s, 7));
        QVERIFY(editor.fee().breakdown().total != 22);

        // Asked, and changed again before the answer came: the late answer is not shown.
        editor.fee().runNow({editor.formKey(), editor.params(), 7});
        QVERIFY(e.draft.requested("POST", calculatePath, 2));
        editor.setDosesText(QStringLiteral("30"));
        Q_EMIT gate->fired();
        drain();
        QVERIFY(editor.fee().isCalculating());
        QCOMPARE(joined(editor.fee().breakdown().rows), estimateNow(u"pill-concentrated"_s, 30));
        QVERIFY(editor.fee().breakdown().total != 33);
    }
};

QTEST_GUILESS_MAIN(TestDetailEditor)
#include "tst_detail_editor.moc"
