#include "prescription/medicine_editor_fixture.h"

#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "prescription/medicine_editor.h"
#include "prescription/views/dosage_dialog.h"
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
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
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

struct FixedChooser : PictureChooser {
    std::optional<QString> path;
    std::optional<QString> choosePicture(QWidget*) override { return path; }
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

    // Search, move into the hits, add with Enter, set the dosage in the dialog and remove the
    // line, all from the keyboard.
    void worksFromTheKeyboard() {
        Screen s;
        s.open();
        s.field()->insert(QStringLiteral("芪")); // as an input method commits it
        QTest::keyClick(s.field(), Qt::Key_Return);
        drain();
        QCOMPARE(s.page->searchCard()->stateText(), QStringLiteral("黄芪"));
        QTest::keyClick(s.field(), Qt::Key_Down);
        MedicineHitView* hits = s.page->searchCard()->hitList();
        QVERIFY(hits->hasFocus());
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
                                    << QStringLiteral("图片读取失败，请重新选择");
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
};

QTEST_MAIN(TestMedicineEditorView)
#include "tst_medicine_editor_view.moc"
