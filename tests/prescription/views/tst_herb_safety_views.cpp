#include "prescription/medicine_editor_fixture.h"

#include "core/feedback.h"
#include "prescription/herb_safety.h"
#include "prescription/medicine_editor.h"
#include "prescription/views/confirm_sheet.h"
#include "prescription/views/herb_safety_tags.h"
#include "prescription/views/safety_findings_block.h"
#include "prescription/views/selected_herbs_card.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

PatientInfo patientOf(const QString& gender) {
    PatientInfo info = patient(QStringLiteral("李敏"));
    info.gender = gender;
    return info;
}

// The block placed in a shown page, as the confirmation sheet holds it.
struct BlockPage {
    QWidget page;
    SafetyFindingsBlock* block;

    explicit BlockPage(const QList<HerbSafetyFinding>& findings)
        : block(new SafetyFindingsBlock(findings)) {
        auto* column = new QVBoxLayout(&page);
        column->addWidget(block);
        page.resize(560, 420);
        page.show();
    }
};

} // namespace

class TestHerbSafetyViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { theme::apply(*qApp); }

    // Each line's tags name its findings, give the source, follow the dosage and the patient.
    void editorLinesCarryTags() {
        MedicineEditorFixture f;
        f.store.setPatientInfo(patientOf(QStringLiteral("女")));
        Feedback feedback;
        MedicineEditor editor(f.store, f.ctx.app().prescriptionService(), feedback);
        for (const MedicineItem& item :
             linesOf({u"甘草:6"_s, u"当归:9"_s, u"甘遂（醋制）:1"_s, u"细辛:5"_s})) {
            editor.addHit(item);
            editor.setDosage(editor.lines().constLast().key, item.dosage);
        }
        SelectedHerbsCard card(editor);
        card.resize(520, 600);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        const auto tagsOf = [&card](int line) {
            return card.row(line)->safety->texts();
        };
        QCOMPARE(tagsOf(0), QStringList{u"与醋甘遂相反"_s});
        QCOMPARE(tagsOf(1), QStringList{});
        QVERIFY(!card.row(1)->safety->isVisible());
        QCOMPARE(tagsOf(2), (QStringList{u"与甘草相反"_s, u"孕妇禁用"_s}));
        QCOMPARE(tagsOf(3), QStringList{u"超出常用量 1–3g"_s});
        QVERIFY(card.row(3)->safety->isVisible());
        const QLabel* tag = card.row(3)->safety->tags().constFirst();
        QVERIFY(tag->toolTip().contains(u"出处：《中华人民共和国药典》2020年版一部"_s));
        QVERIFY(tag->accessibleName().startsWith(u"超出常用量 1–3g，出处："_s));
        QCOMPARE(tag->textFormat(), Qt::PlainText);

        editor.setDosage(editor.lines().at(3).key, 3);
        QCOMPARE(tagsOf(3), QStringList{});
        f.store.setPatientInfo(patientOf(QStringLiteral("男")));
        QCOMPARE(tagsOf(2), QStringList{u"与甘草相反"_s});
        editor.removeLine(editor.lines().at(0).key);
        drain();
        QCOMPARE(tagsOf(1), QStringList{});
    }

    void blockAsksForAcknowledgement_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<int>("shown");
        QTest::newRow("incompatible pair")
            << QStringList{u"甘草:6"_s, u"海藻:10"_s} << u"男"_s << true << 1;
        QTest::newRow("over-dose") << QStringList{u"细辛:4"_s} << u"男"_s << true << 1;
        QTest::newRow("pregnancy 慎用 only")
            << QStringList{u"桃仁:9"_s, u"红花:6"_s} << u"女"_s << false << 2;
        QTest::newRow("pregnancy 禁用") << QStringList{u"莪术:9"_s} << u"女"_s << true << 1;
        QTest::newRow("禁用 with the gender unknown")
            << QStringList{u"莪术:9"_s} << QString() << true << 1;
        QTest::newRow("whole-course amount") << QStringList{u"细辛:30"_s} << u"男"_s << true << 1;
        QTest::newRow("nothing") << QStringList{u"当归:9"_s} << u"女"_s << false << 0;
        QTest::newRow("unreadable name")
            << QStringList{u"半夏（姜制:9"_s, u"当归:9"_s} << u"女"_s << true << 1;
    }

    void blockAsksForAcknowledgement() {
        QFETCH(QStringList, lines);
        QFETCH(QString, gender);
        QFETCH(bool, asks);
        QFETCH(int, shown);
        const QString form =
            QTest::currentDataTag() == QByteArray("whole-course amount") ? u"paste"_s : QString();
        BlockPage p(checkHerbSafety(linesOf(lines), patientOf(gender), form));
        QVERIFY(QTest::qWaitForWindowExposed(&p.page));
        SafetyFindingsBlock& block = *p.block;
        QCOMPARE(block.texts().size(), shown);
        QCOMPARE(block.isVisible(), shown > 0);
        QCOMPARE(block.acknowledgement()->isVisible(), asks);
        QCOMPARE(block.allowsSubmit(), !asks);
        if (!asks)
            return;
        QSignalSpy changes(&block, &SafetyFindingsBlock::allowsSubmitChanged);
        block.acknowledgement()->setFocus();
        QTest::keyClick(block.acknowledgement(), Qt::Key_Space);
        QVERIFY(block.allowsSubmit());
        QTest::mouseClick(block.acknowledgement(), Qt::LeftButton, {},
                          QPoint(8, block.acknowledgement()->height() / 2));
        QVERIFY(!block.allowsSubmit());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        QCOMPARE(changes.at(1).at(0).toBool(), false);
    }

    // A line the checks could not read says so on its row and in the block, with no source.
    void unreadableLineShownAsNotChecked() {
        const auto found = checkHerbSafety(linesOf({u"当归:9"_s, u"半夏（姜制:9"_s}), {});
        HerbSafetyTags tags;
        tags.showFor(found, 1);
        QCOMPARE(tags.texts(), QStringList{u"未能核对"_s});
        const QString said = u"「半夏（姜制」：药名无法识别，未做配伍、用量与孕妇用药核对"_s;
        QCOMPARE(tags.tags().constFirst()->toolTip(), said);
        tags.showFor(found, 0);
        QCOMPARE(tags.texts(), QStringList{});

        BlockPage p(found);
        QCOMPARE(p.block->texts(), QStringList{said});
        QStringList shown;
        for (const QLabel* label : p.block->findChildren<QLabel*>())
            shown.append(label->text());
        QVERIFY(shown.contains(u"未能核对"_s));
        QVERIFY(!shown.join(u'|').contains(u"出处"_s));
    }

    // A line's tag and the block's mark of one finding wear the look of its severity, and the
    // severities wear different looks.
    void tagsAndBlockShareTheLook() {
        const auto found = checkHerbSafety(linesOf({u"甘草:6"_s, u"海藻:9"_s, u"莪术:9"_s,
                                                    u"细辛:5"_s, u"桃仁:9"_s, u"桃仁（:9"_s}),
                                           patientOf(u"女"_s));
        BlockPage p(found);
        QList<QLabel*> marks;
        for (QLabel* label : p.block->findChildren<QLabel*>())
            if (label->objectName() == u"safetyTag")
                marks.append(label);
        QCOMPARE(marks.size(), found.size());
        QSet<QString> styles;
        for (qsizetype i = 0; i < found.size(); ++i) {
            const HerbSafetyFinding& finding = found.at(i);
            const QString style = safetyLabelStyle(finding.severity());
            QCOMPARE(marks.at(i)->styleSheet(), style);
            HerbSafetyTags tags;
            tags.showFor(found, finding.line);
            const QList<QLabel*> shown = tags.tags();
            const auto tag = std::find_if(shown.cbegin(), shown.cend(), [&](const QLabel* l) {
                return l->text() == finding.tagText(finding.line);
            });
            QVERIFY(tag != shown.cend());
            QCOMPARE((*tag)->styleSheet(), style);
            styles.insert(style);
        }
        QCOMPARE(styles.size(), 4); // 禁忌 (pair, 孕妇禁用), 超量, 慎用, 未核对
    }

    // The acknowledgement holds for the findings the doctor saw, not for new ones.
    void newFindingsResetAcknowledgement() {
        const auto female = patientOf(QStringLiteral("女"));
        BlockPage p(checkHerbSafety(linesOf({u"甘草:6"_s, u"海藻:10"_s}), female));
        SafetyFindingsBlock& block = *p.block;
        QSignalSpy changes(&block, &SafetyFindingsBlock::allowsSubmitChanged);
        block.acknowledgement()->setChecked(true);
        QVERIFY(block.allowsSubmit());

        // A pregnancy caution more changes nothing that was acknowledged.
        block.setFindings(
            checkHerbSafety(linesOf({u"甘草:6"_s, u"海藻:10"_s, u"桃仁:9"_s}), female));
        QVERIFY(block.acknowledgement()->isChecked());
        QCOMPARE(changes.size(), 1);

        block.setFindings(
            checkHerbSafety(linesOf({u"甘草:6"_s, u"海藻:10"_s, u"细辛:5"_s}), female));
        QVERIFY(!block.acknowledgement()->isChecked());
        QVERIFY(!block.allowsSubmit());
        QCOMPARE(changes.size(), 2);

        block.setFindings(checkHerbSafety(linesOf({u"桃仁:9"_s}), female));
        QVERIFY(block.allowsSubmit());
        QVERIFY(!block.acknowledgement()->isVisible());
        QCOMPARE(changes.size(), 3);
        QCOMPARE(block.texts(), QStringList{u"桃仁：孕妇慎用"_s});
    }

    // The confirmation sheet holds its confirm button, and Enter, until a pair or an over-dose is
    // acknowledged; a pregnancy caution alone does not hold it.
    void sheetHoldsConfirmationUntilAcknowledged_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("held");
        QTest::newRow("incompatible pair") << QStringList{u"甘草:6"_s, u"甘遂:1"_s} << true;
        QTest::newRow("over the range") << QStringList{u"细辛:4"_s} << true;
        QTest::newRow("pregnancy caution only") << QStringList{u"桃仁:9"_s} << false;
        QTest::newRow("forbidden in pregnancy") << QStringList{u"莪术:9"_s} << true;
        QTest::newRow("nothing found") << QStringList{u"甘草:6"_s, u"大枣:9"_s} << false;
    }
    void sheetHoldsConfirmationUntilAcknowledged() {
        QFETCH(QStringList, lines);
        QFETCH(bool, held);
        QWidget host;
        host.resize(900, 700);
        host.show();
        ConfirmSheet sheet(&host);
        SheetFigures figures;
        figures.patientName = u"李敏"_s;
        figures.confirmText = u"确认并支付"_s;
        figures.safety = checkHerbSafety(linesOf(lines), patientOf(u"女"_s));
        std::optional<bool> confirmed;
        auto run = [](ConfirmSheet& s, SheetFigures f, std::optional<bool>& out) -> QCoro::Task<> {
            out = co_await s.run(std::move(f));
        }(sheet, figures, confirmed);
        QTRY_VERIFY(sheet.isOpen());
        QCOMPARE(sheet.safety()->isHidden(), figures.safety.isEmpty());
        QCOMPARE(sheet.confirmButton()->isEnabled(), !held);
        if (held) {
            sheet.answer(true); // what Enter does
            QVERIFY(!confirmed);
            sheet.safety()->acknowledgement()->setChecked(true);
            QVERIFY(sheet.confirmButton()->isEnabled());
        }
        sheet.confirmButton()->click();
        QTRY_VERIFY(confirmed.has_value());
        QVERIFY(*confirmed);
    }
};

QTEST_MAIN(TestHerbSafetyViews)
#include "tst_herb_safety_views.moc"
