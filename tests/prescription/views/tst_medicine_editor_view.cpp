#include "prescription/medicine_editor_fixture.h"
#include "support/fixed_chooser.h"

#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "prescription/medicine_editor.h"
#include "prescription/views/dosage_dialog.h"
#include "prescription/views/herb_list_editor.h"
#include "prescription/views/medicine_editor_view.h"
#include "prescription/views/medicine_hit_list.h"
#include "prescription/views/medicine_search_card.h"
#include "prescription/views/pending_herbs_section.h"
#include "prescription/views/photo_recognition.h"
#include "prescription/views/recognition_confirm_dialog.h"
#include "prescription/views/recognition_progress_overlay.h"
#include "prescription/views/selected_herbs_card.h"
#include "shell/commands/shell_commands.h"
#include "ui/search_field.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace hc;
using namespace hc::test;

namespace {

// The page in a window of its own, opened from the prescription form, its pauses run by hand.
struct Screen {
    MedicineEditorFixture f;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    ViewContext view{f.ctx.app(), router, feedback, commands};
    QWidget window;
    QList<Notice> notices;
    MedicineEditorView* page = nullptr;

    Screen() {
        window.resize(1280, 820);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        feedback.attachHost(&window);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        router.setLoginSource([] { return true; });
        router.markInitialized();
        router.push(routeNames::prescription);
        router.push(routeNames::medicineEditor);
    }
    void open() {
        page = new MedicineEditorView(view, router.current(), &window);
        f.holdPauses(page->editor());
        window.layout()->addWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        drain();
    }
    ~Screen() {
        delete page;
        drain();
    }
    SearchField* field() const { return page->searchCard()->field(); }
    MedicineEditor& editor() const { return page->editor(); }
    void compose(const QString& preedit, const QString& commit = {}) {
        QInputMethodEvent event(preedit, {});
        if (!commit.isEmpty())
            event.setCommitString(commit);
        QApplication::sendEvent(field(), &event);
    }
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("HC_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(200); // widgets added a moment ago show on the next turn
        window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

// A picture on disk, and the model's reading of it: 当归 and 黄芪, 30 g each, five doses.
struct Photo {
    QTemporaryDir dir;
    FixedChooser chooser;

    explicit Photo(MedicineEditorFixture& f) {
        chooser.path = dir.filePath(QStringLiteral("rx.png"));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.save(*chooser.path);
        QJsonArray medicines;
        for (const char* name : {"当归", "黄芪"})
            medicines.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                                         {QStringLiteral("dosage"), 30},
                                         {QStringLiteral("unit"), QStringLiteral("g")}});
        const QJsonObject content{{QStringLiteral("medicines"), medicines},
                                  {QStringLiteral("doses"), 5}};
        f.transport().on(
            "POST", QStringLiteral("/ocr-proxy/chat"),
            FakeTransport::json(QJsonObject{
                {QStringLiteral("choices"),
                 QJsonArray{QJsonObject{
                     {QStringLiteral("message"),
                      QJsonObject{{QStringLiteral("content"),
                                   QString::fromUtf8(QJsonDocument(content).toJson())}}}}}}}));
    }
};

} // namespace

class TestMedicineEditorView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { theme::apply(*qApp); }

    // The pinyin being typed is searched once typing rests; the Enter that picks a candidate
    // searches nothing, a later Enter searches at once.
    void compositionEnterDoesNotSearch() {
        Screen s;
        s.open();
        s.field()->setFocus();
        s.compose(QStringLiteral("dang"));
        QCOMPARE(s.editor().keyword(), QStringLiteral("dang"));
        QCOMPARE(s.f.deferred.size(), 1);
        QTest::keyClick(s.field(), Qt::Key_Return);
        drain();
        QCOMPARE(s.f.searches(), 0);

        s.compose(QString(), QStringLiteral("当归"));
        QCOMPARE(s.editor().keyword(), QStringLiteral("当归"));
        QTest::keyClick(s.field(), Qt::Key_Return);
        drain();
        QCOMPARE(s.f.searches(), 1);
        s.f.fireDeferred();
        QCOMPARE(s.f.searches(), 1);
        QCOMPARE(s.page->searchCard()->stateText(), QStringLiteral("当归"));
    }

    // Search, the highlight staying in the field, add with Enter in the hits, set the dosage in
    // the dialog and remove the line, all from the keyboard.
    void worksFromTheKeyboard() {
        Screen s;
        s.open();
        s.field()->insert(QStringLiteral("芪")); // as an input method commits it
        QTest::keyClick(s.field(), Qt::Key_Return);
        drain();
        QCOMPARE(s.page->searchCard()->stateText(), QStringLiteral("黄芪"));
        QTest::keyClick(s.field(), Qt::Key_Down); // one hit: the highlight stays on it
        QVERIFY(s.field()->hasFocus());
        QCOMPARE(s.page->searchCard()->highlightedRow(), 0);
        MedicineHitView* hits = s.page->searchCard()->hitList();
        hits->setFocus(Qt::TabFocusReason); // the list itself still takes Enter and Space
        QTest::keyClick(hits, Qt::Key_Return);
        QCOMPARE(s.editor().lines().size(), 1);
        QVERIFY(s.page->searchCard()->model().isAdded(0));
        QTest::keyClick(hits, Qt::Key_Space); // already added: nothing more
        QCOMPARE(s.editor().lines().size(), 1);
        s.shoot(QStringLiteral("medicine-editor-hits"));

        const SelectedHerbsCard::Row* row = s.page->selectedCard()->row(0);
        QVERIFY(row && row->missing->isVisibleTo(s.page));
        QCOMPARE(row->dosage->text(), QStringLiteral("0"));
        row->dosage->setFocus();
        QTest::keyClick(row->dosage, Qt::Key_Space);
        DosageDialog* dialog = s.page->dosageDialog();
        QVERIFY(dialog && dialog->isOpen());
        QVERIFY(QTest::qWaitFor([&] { return dialog->field()->hasFocus(); }));
        s.shoot(QStringLiteral("medicine-editor-dosage"));
        QTest::keyClicks(dialog->field(), QStringLiteral("abc"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QVERIFY(dialog->isOpen());
        dialog->field()->clear();
        QTest::keyClicks(dialog->field(), QStringLiteral("12"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QVERIFY(!dialog->isOpen());
        QCOMPARE(s.editor().lines()[0].item.dosage, 12.0);
        QCOMPARE(row->dosage->text(), QStringLiteral("12g"));
        QVERIFY(!row->missing->isVisibleTo(s.page));
        QCOMPARE(s.page->selectedCard()->footerText(), QStringLiteral("1 味 12g 预估费用 ¥6.00"));

        row->remove->setFocus();
        QTest::keyClick(row->remove, Qt::Key_Space);
        QVERIFY(s.editor().lines().isEmpty());
    }

    // Opened straight on its route with pending herbs only: "完成" keeps them and goes back.
    void finishesWithPendingHerbsOnly() {
        Screen s;
        PendingMedicine pending;
        pending.name = QStringLiteral("龙骨");
        pending.reason = QStringLiteral("药库没有匹配「龙骨」");
        s.f.store.setPendingOcrMedicines({pending});
        s.open();
        PendingHerbsSection* section = s.page->pendingSection();
        QVERIFY(section->isVisibleTo(s.page));
        QCOMPARE(section->nameField(0)->text(), QStringLiteral("龙骨"));
        QTest::keyClicks(section->dosageField(0), QStringLiteral("30"));
        s.shoot(QStringLiteral("medicine-editor-pending"));
        s.page->finishButton()->click();
        QCOMPARE(s.router.current().name(), routeNames::prescription);
        QCOMPARE(s.f.store.state().pendingOcrMedicines.size(), 1);
        QCOMPARE(s.f.store.state().pendingOcrMedicines[0].dosage, 30.0);
        QVERIFY(s.f.store.state().selectedMedicines.isEmpty());
    }

    // A recognition that ends before the model is asked leaves the page ready for the next.
    void recognitionEndingEarlyFreesThePage_data() {
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<QString>("notice");
        QTest::newRow("cancelled") << std::optional<QString>() << QString();
        QTest::newRow("unreadable") << std::optional<QString>(QStringLiteral("/nonexistent/rx.png"))
                                    << QStringLiteral("无法读取图片数据");
    }
    void recognitionEndingEarlyFreesThePage() {
        QFETCH(std::optional<QString>, path);
        QFETCH(QString, notice);
        Screen s;
        s.open();
        FixedChooser chooser;
        chooser.path = path;
        s.page->setPictureChooser(&chooser);
        QCoro::waitFor(s.page->recognize());
        QCOMPARE(s.notices.isEmpty() ? QString() : s.notices.last().text, notice);
        QVERIFY(!s.editor().busy());
        QVERIFY(s.page->finishButton()->isEnabled());
    }

    // "确认填充" closes the confirmation only once the herbs are in: an import refused during a
    // pharmacy switch or failing to match keeps the doctor's corrections for another try.
    void confirmationClosesOnlyAfterTheImport_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("notice");
        QTest::newRow("none") << QString() << QStringLiteral("已导入 2 味药材，0 味待处理");
        QTest::newRow("pharmacy switch")
            << QStringLiteral("switch") << QStringLiteral("正在切换药房，请稍候");
        QTest::newRow("pharmacy changed while matching")
            << QStringLiteral("changed")
            << QStringLiteral("匹配药材失败：药房已切换，请重新确认识方结果");
    }
    void confirmationClosesOnlyAfterTheImport() {
        QFETCH(QString, obstacle);
        QFETCH(QString, notice);
        Screen s;
        Photo photo(s.f);
        s.open();
        s.page->setPictureChooser(&photo.chooser);
        QCoro::Task<> recognizing = s.page->recognize();
        QTRY_VERIFY(s.page->recognition() && s.page->recognition()->dialog()->isOpen());
        RecognitionConfirmDialog* dialog = s.page->recognition()->dialog();
        QLineEdit* dosage = dialog->list()->dosageField(1);
        dosage->selectAll();
        QTest::keyClicks(dosage, QStringLiteral("12"));
        s.shoot(QStringLiteral("medicine-editor-recognition-confirm"));

        std::optional<QCoro::Task<>> switching;
        if (obstacle == u"switch") {
            s.f.exactGate = std::make_shared<Notifier>();
            s.editor().addHit(s.f.line(QStringLiteral("党参"), 0));
            switching.emplace(s.editor().switchPharmacy(2));
        } else if (obstacle == u"changed") {
            s.f.exactGate = std::make_shared<Notifier>();
        }
        dialog->fillButton()->click();
        if (obstacle == u"changed") {
            QVERIFY(s.feedback.busy());
            QVERIFY(waitForValue(s.f.store.selectPharmacy(secondPharmacy())));
            for (int round = 0; round < 8 && s.editor().busy(); ++round) {
                Q_EMIT s.f.exactGate->fired();
                drain();
            }
        }
        QTRY_COMPARE(s.notices.isEmpty() ? QString() : s.notices.last().text, notice);
        QVERIFY(!s.feedback.busy());
        if (obstacle.isEmpty()) {
            QVERIFY(!dialog->isOpen());
            QCOMPARE(s.editor().lines().size(), 2);
            QCOMPARE(s.editor().lines().at(1).item.dosage, 12.0);
            QCoro::waitFor(std::move(recognizing));
            return;
        }
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->list()->herbs().at(1).dosage, 12.0);
        QVERIFY(dialog->fillButton()->isEnabled());
        if (switching) {
            for (int round = 0; round < 8 && !switching->isReady(); ++round) {
                Q_EMIT s.f.exactGate->fired();
                drain();
            }
            QVERIFY(!s.editor().switching());
            s.f.exactGate.reset();
            dialog->fillButton()->click();
            QTRY_VERIFY(!dialog->isOpen());
            QCOMPARE(s.editor().lines().last().item.dosage, 12.0);
            QCoro::waitFor(std::move(recognizing));
        }
    }

    // A recognition is not started while a pharmacy switch runs: the chooser is not opened.
    void recognitionWaitsForTheSwitch() {
        Screen s;
        s.f.store.addMedicine(s.f.line(QStringLiteral("当归"), 6));
        Photo photo(s.f);
        s.open();
        s.page->setPictureChooser(&photo.chooser);
        s.f.exactGate = std::make_shared<Notifier>();
        QCoro::Task<> switching = s.editor().switchPharmacy(2);
        QCoro::waitFor(s.page->recognize());
        QCOMPARE(photo.chooser.asked, 0);
        QCOMPARE(s.notices.last().text, QStringLiteral("正在切换药房，请稍候"));
        for (int round = 0; round < 8 && !switching.isReady(); ++round) {
            Q_EMIT s.f.exactGate->fired();
            drain();
        }
    }

    // Every dialog the page opened goes with the page, whichever way the page goes.
    void dialogsGoWithThePage() {
        Screen s;
        s.f.store.addMedicine(s.f.line(QStringLiteral("当归"), 6));
        Photo photo(s.f);
        s.open();
        s.page->setPictureChooser(&photo.chooser);
        s.page->selectedCard()->row(0)->dosage->click();
        QPointer<DosageDialog> dosage = s.page->dosageDialog();
        QVERIFY(dosage && dosage->isOpen());
        dosage->closeModal();
        QCoro::Task<> recognizing = s.page->recognize();
        QTRY_VERIFY(s.page->recognition() && s.page->recognition()->dialog()->isOpen());
        QPointer<RecognitionConfirmDialog> confirm = s.page->recognition()->dialog();
        QPointer<RecognitionProgressOverlay> overlay = s.page->recognition()->overlay();
        delete s.page;
        s.page = nullptr;
        QVERIFY(!dosage);
        QVERIFY(!confirm);
        QVERIFY(!overlay);
        QCoro::waitFor(std::move(recognizing));
    }
};

QTEST_MAIN(TestMedicineEditorView)
#include "tst_medicine_editor_view.moc"
