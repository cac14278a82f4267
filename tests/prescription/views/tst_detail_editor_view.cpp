#include "app/app_context.h"
#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "prescription/detail_editor.h"
#include "prescription/draft_store.h"
#include "prescription/views/detail_advice_card.h"
#include "prescription/views/detail_advice_picker.h"
#include "prescription/views/detail_editor_view.h"
#include "prescription/views/detail_processing_card.h"
#include "prescription/views/fee_preview_card.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace hc;
using namespace hc::test;

namespace {

MedicineItem herb(qint64 id, const QString& name, double dosage) {
    MedicineItem item;
    item.id = id;
    item.name = name;
    item.dosage = dosage;
    return item;
}

// The editor in a window of its own on the demo backend, opened from the prescription form.
struct Screen {
    DemoContext ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    ViewContext view{ctx.app(), router, feedback, commands};
    QWidget window;
    QList<Notice> notices;
    DetailEditorView* screen = nullptr;

    explicit Screen(const RouteQuery& query = {}) {
        window.resize(1200, 860);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        feedback.attachHost(&window);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        DraftStore& store = ctx.app().prescription();
        QCoro::waitFor(store.initialize());
        store.addMedicine(herb(100, QStringLiteral("黄芪"), 15));
        store.addMedicine(herb(101, QStringLiteral("当归"), 9));
        router.setLoginSource([] { return true; });
        router.markInitialized();
        router.push(routeNames::prescription);
        router.push(routeNames::detailEditor, {}, query);
        screen = new DetailEditorView(view, router.current(), &window);
        window.layout()->addWidget(screen);
        window.show();
    }
    DraftStore& store() { return ctx.app().prescription(); }
    DetailProcessingCard* processing() { return screen->processingCard(); }
    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last().text; }
    // The preview has run after the last change and its answer is in.
    bool settled() {
        const FeePreviewer& fee = screen->editor().fee();
        return QTest::qWaitFor([&] { return !fee.isPending() && !fee.isCalculating(); }, 20000);
    }
    // Nothing of the draft or the preview is still under way when the screen goes.
    ~Screen() {
        // A destructor cannot fail the test; what is left running shows as a leak instead.
        if (screen)
            (void)settled();
        (void)QTest::qWaitFor([this] { return !store().state().isCalculating; }, 20000);
        delete screen;
    }
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("HC_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(300); // widgets added a moment ago show on the next turn
        window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

void pick(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

} // namespace

class TestDetailEditorView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { theme::apply(*qApp); }

    void dosesFieldKeepsDigits() {
        Screen s;
        QLineEdit* doses = s.processing()->dosesField();
        QCOMPARE(doses->text(), QStringLiteral("1"));
        doses->clear();
        QTest::keyClicks(doses, QStringLiteral("1a2"));
        QCOMPARE(doses->text(), QStringLiteral("12"));
        QCOMPARE(s.screen->editor().doses(), 12.0);
        doses->selectAll();
        QTest::keyClick(doses, Qt::Key_Delete);
        QCOMPARE(doses->property("invalid").toBool(), true);
    }

    // Fields come from the definitions: a dropdown for the decoction, number fields and a
    // select for a concentrated pill; without a form there are neither fields nor fee card.
    void buildsTheChosenFormsFields() {
        Screen s;
        QVERIFY(!s.processing()->feeCard()->isVisibleTo(s.screen));
        QVERIFY(!s.processing()->fieldWidget(QStringLiteral("package_volume")));

        s.processing()->formButton(QStringLiteral("decoction"))->click();
        auto* volume =
            qobject_cast<QComboBox*>(s.processing()->fieldWidget(QStringLiteral("package_volume")));
        QVERIFY(volume);
        QCOMPARE(volume->count(), 24);
        QCOMPARE(volume->currentText(), QStringLiteral("200ml"));
        QVERIFY(s.processing()->feeCard()->isVisibleTo(s.screen));
        QVERIFY(s.settled());
        s.shoot(QStringLiteral("detail-editor-decoction"));

        s.processing()->formButton(QStringLiteral("pill-concentrated"))->click();
        QVERIFY(s.processing()->formButton(QStringLiteral("pill-concentrated"))->isChecked());
        QVERIFY(!s.processing()->formButton(QStringLiteral("decoction"))->isChecked());
        auto* weight =
            qobject_cast<QLineEdit*>(s.processing()->fieldWidget(QStringLiteral("package_weight")));
        QVERIFY(weight);
        QCOMPARE(weight->placeholderText(), QStringLiteral("请输入分装克数"));
        QTest::keyClicks(weight, QStringLiteral("6.0"));
        QCOMPARE(weight->text(), QStringLiteral("6.0"));
        QCOMPARE(s.screen->editor().params().value(u"package_weight").toDouble(), 6.0);
        QWidget* bag = s.processing()->fieldWidget(QStringLiteral("need_carry_bag"));
        QVERIFY(bag);
        const auto bagButtons = bag->findChildren<QPushButton*>();
        QCOMPARE(bagButtons.size(), 2);
        QVERIFY(bagButtons.at(0)->isChecked()); // "不需要" by default
        bagButtons.at(1)->click();
        QVERIFY(bagButtons.at(1)->isChecked() && !bagButtons.at(0)->isChecked());
    }

    void savingStopsAtTheFirstGap() {
        Screen s;
        s.processing()->formButton(QStringLiteral("pill-concentrated"))->click();
        s.screen->saveButton()->click();
        QCOMPARE(s.lastNotice(), QStringLiteral("请填写分装克数"));
        QCOMPARE(s.notices.last().kind, NoticeKind::Error);
        QCOMPARE(s.router.current().name(), routeNames::detailEditor);
        QVERIFY(!s.store().state().dosageForm.key);
    }

    // A weight or count that is not above 0 is marked where it is typed and named on saving.
    void numberFieldMarksWhatItRefuses() {
        Screen s;
        s.processing()->formButton(QStringLiteral("pill-concentrated"))->click();
        auto* weight =
            qobject_cast<QLineEdit*>(s.processing()->fieldWidget(QStringLiteral("package_weight")));
        QVERIFY(weight);
        QTest::keyClicks(weight, QStringLiteral("-5"));
        QVERIFY(weight->property("invalid").toBool());
        pick(s.screen->adviceCard()->methodBox(), QStringLiteral("内服"));
        pick(s.screen->adviceCard()->frequencyBox(), QStringLiteral("1天2次"));
        s.screen->saveButton()->click();
        QCOMPARE(s.lastNotice(), QStringLiteral("请填写大于 0 的分装克数"));
        QVERIFY(!s.store().state().dosageForm.key);
        weight->clear();
        QTest::keyClicks(weight, QStringLiteral("6"));
        QVERIFY(!weight->property("invalid").toBool());
    }

    // The advice picker belongs to the screen: it goes when the screen goes, however it goes.
    void pickerGoesWithTheScreen() {
        Screen s;
        QPointer<DetailAdvicePicker> picker = s.screen->picker();
        picker->open();
        QVERIFY(QTest::qWaitFor([&] { return !s.screen->editor().isLoadingTemplates(); }, 20000));
        delete s.screen;
        s.screen = nullptr;
        QVERIFY(!picker);
    }

    // With amounts hidden the service's "制作费" row goes, the weight stays and the total shows.
    void hidesAmountsUnlessReal() {
        Screen s;
        s.processing()->formButton(QStringLiteral("decoction"))->click();
        QVERIFY(s.settled());
        const QStringList rows = s.processing()->feeCard()->shownRows();
        QVERIFY2(rows.contains(QStringLiteral("药材总重量｜24g")), qPrintable(rows.join(u',')));
        for (const QString& row : rows)
            QVERIFY2(!row.startsWith(u"制作费"), qPrintable(row));
        QVERIFY(s.processing()->feeCard()->totalText().startsWith(u'¥'));

        Screen real({{QStringLiteral("real"), QStringLiteral("1")}});
        real.processing()->formButton(QStringLiteral("decoction"))->click();
        QVERIFY(real.settled());
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList shown = real.processing()->feeCard()->shownRows();
                return std::any_of(shown.cbegin(), shown.cend(),
                                   [](const QString& row) { return row.startsWith(u"制作费｜¥"); });
            },
            20000));
    }

    void savesAndGoesBack() {
        Screen s;
        s.processing()->formButton(QStringLiteral("pill-water"))->click();
        pick(s.screen->adviceCard()->methodBox(), QStringLiteral("内服"));
        pick(s.screen->adviceCard()->frequencyBox(), QStringLiteral("1天2次"));
        s.screen->adviceCard()->instructionsField()->setPlainText(
            QStringLiteral("温水送服\n忌辛辣"));
        s.screen->adviceCard()->noteField()->setPlainText(QStringLiteral("加急配送"));
        s.screen->saveButton()->click();
        QCOMPARE(s.router.current().name(), routeNames::prescription);
        const DraftState& state = s.store().state();
        QCOMPARE(state.dosageForm.key, std::optional<QString>(QStringLiteral("pill-water")));
        QCOMPARE(state.dosageForm.served->name, QStringLiteral("pill-water"));
        QCOMPARE(state.medicalAdvice,
                 QStringLiteral("服用方式：内服\n服用次数：1天2次\n服用方法：温水送服\n忌辛辣"));
        QCOMPARE(state.prescriptionNote, QStringLiteral("加急配送"));
    }

    void adviceTemplateReplacesTheInstructions() {
        Screen s;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !s.screen->editor().isLoadingTemplates() &&
                       !s.screen->editor().adviceTemplates().isEmpty();
            },
            20000));
        s.screen->adviceCard()->instructionsField()->setPlainText(QStringLiteral("旧的说明"));
        s.screen->adviceCard()->templateButton()->click();
        QTRY_VERIFY(s.screen->picker()->isVisible());
        s.shoot(QStringLiteral("detail-editor-advice-picker"));
        const auto entries =
            s.screen->picker()->findChildren<QPushButton*>(QStringLiteral("templateEntry"));
        QVERIFY(!entries.isEmpty());
        entries.first()->click();
        QCOMPARE(s.screen->editor().instructions(),
                 s.screen->editor().adviceTemplates().first().description);
        QTRY_VERIFY(!s.screen->picker()->isVisible());
    }
};

QTEST_MAIN(TestDetailEditorView)
#include "tst_detail_editor_view.moc"
