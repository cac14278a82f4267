#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "prescription/draft_store.h"
#include "prescription/templates_store.h"
#include "prescription/views/phrase_templates_view.h"
#include "prescription/views/prescription_templates_view.h"
#include "prescription/views/template_card.h"
#include "prescription/views/template_detail_dialog.h"
#include "prescription/views/template_edit_dialog.h"
#include "prescription/views/template_picker_dialog.h"
#include "settings/address_fixtures.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "ui/search_field.h"
#include "ui/view_context.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace hc;
using namespace hc::test;

namespace {

// A template screen in a window of its own on the demo backend. Notices are collected and
// confirmations answered with `confirmAnswer`.
struct Screen {
    DemoContext ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    ViewContext view{ctx.app(), router, feedback, commands};
    QWidget window;
    QList<Notice> notices;
    QList<ConfirmOptions> confirmations;
    bool confirmAnswer = true;
    QVBoxLayout* layout = new QVBoxLayout(&window);

    Screen() {
        window.resize(1280, 800);
        layout->setContentsMargins(0, 0, 0, 0);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        QObject::connect(&feedback, &Feedback::confirmRequested,
                         [this](const ConfirmOptions& options) {
                             confirmations.append(options);
                             feedback.answerConfirm(confirmAnswer);
                         });
        signIn(ctx);
        feedback.attachHost(&window);
    }
    template <typename View, typename... Args> View* open(Args... args) {
        auto* screen = new View(view, args..., &window);
        layout->addWidget(screen);
        window.show();
        return screen;
    }
    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last().text; }
};

QList<TemplateCard*> visibleCards(QWidget* screen) {
    QList<TemplateCard*> cards;
    for (TemplateCard* card : screen->findChildren<TemplateCard*>())
        if (card->isVisibleTo(screen))
            cards.append(card);
    return cards;
}

QStringList labelTexts(QWidget* parent) {
    QStringList texts;
    for (QLabel* label : parent->findChildren<QLabel*>())
        if (label->isVisibleTo(parent))
            texts.append(label->text());
    return texts;
}

QPushButton* buttonNamed(QWidget* parent, const QString& text) {
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        if (button->text() == text && button->isVisibleTo(parent))
            return button;
    return nullptr;
}

} // namespace

class TestTemplateScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabsAndKeywordNarrowTheCards() {
        Screen s;
        auto* screen = s.open<PrescriptionTemplatesView>();
        QTRY_COMPARE(visibleCards(screen).size(), 2);
        const QStringList texts = labelTexts(visibleCards(screen).first());
        QVERIFY(texts.contains(QStringLiteral("系统")));
        QVERIFY(buttonNamed(visibleCards(screen).first(), QStringLiteral("使用")));
        screen->selectTab(false);
        QTRY_COMPARE(visibleCards(screen).size(), 1);
        TemplateCard* personal = visibleCards(screen).first();
        QVERIFY(labelTexts(personal).contains(QStringLiteral("个人")));
        QVERIFY(buttonNamed(personal, QStringLiteral("编辑")));
        QVERIFY(buttonNamed(personal, QStringLiteral("删除")));
        screen->selectTab(true);
        QTRY_COMPARE(visibleCards(screen).size(), 2);
        const QString title = visibleCards(screen).first()->templateRecord().title;
        screen->searchField()->insert(title.left(2));
        QTRY_COMPARE(visibleCards(screen).size(), 1);
        QCOMPARE(visibleCards(screen).first()->templateRecord().title, title);
        screen->searchField()->setText(QStringLiteral("没有这样的模板"));
        QTRY_VERIFY(visibleCards(screen).isEmpty());
        QTRY_VERIFY(labelTexts(screen).contains(QStringLiteral("暂无处方模板")));
        QVERIFY(labelTexts(screen).contains(QStringLiteral("点击右上角按钮创建第一个模板")));
    }

    void applyingATemplateFillsTheDraftAndOpensTheForm() {
        Screen s;
        auto* screen = s.open<PrescriptionTemplatesView>();
        QTRY_COMPARE(visibleCards(screen).size(), 2);
        const PrescriptionTemplate tpl = visibleCards(screen).first()->templateRecord();
        buttonNamed(visibleCards(screen).first(), QStringLiteral("使用"))->click();
        QTRY_COMPARE(s.lastNotice(),
                     QStringLiteral("已应用模板「%1」，请继续完善开方信息").arg(tpl.title));
        // A router that has not started yet sends every first navigation through the splash,
        // which keeps the asked-for route.
        QCOMPARE(s.router.current().queryValue(QStringLiteral("redirect")),
                 QStringLiteral("/prescription"));
        QCOMPARE(s.ctx.app().prescription().state().selectedMedicines.size(), tpl.items.size());
        QVERIFY(!s.feedback.busy());
    }

    void detailShowsTheTemplateAndItsActions() {
        Screen s;
        auto* screen = s.open<PrescriptionTemplatesView>();
        screen->selectTab(false);
        QTRY_COMPARE(visibleCards(screen).size(), 1);
        PrescriptionTemplate tpl = visibleCards(screen).first()->templateRecord();
        QCoro::waitFor(screen->openDetail(tpl));
        TemplateDetailDialog* detail = screen->detailDialog();
        QVERIFY(detail->isOpen());
        const QStringList texts = labelTexts(detail);
        QVERIFY(texts.contains(QStringLiteral("个人模板")));
        QVERIFY(texts.contains(QStringLiteral("汤剂")));
        QVERIFY(texts.contains(QStringLiteral("%1味").arg(tpl.items.size())));
        QVERIFY(texts.contains(QStringLiteral("共 %1 味").arg(tpl.items.size())));
        QVERIFY(texts.contains(QStringLiteral("创建医生")));
        QVERIFY(buttonNamed(detail, QStringLiteral("编辑模板")));
        buttonNamed(detail, QStringLiteral("删除模板"))->click();
        QTRY_COMPARE(s.lastNotice(), QStringLiteral("模板删除成功"));
        QCOMPARE(s.confirmations.last().content,
                 QStringLiteral("确定要删除模板\"%1\"吗？此操作不可撤销。").arg(tpl.title));
        QVERIFY(!detail->isOpen());

        // A missing detail is reported, not shown.
        tpl.id = 999;
        QCoro::waitFor(screen->openDetail(tpl));
        QCOMPARE(s.lastNotice(), QStringLiteral("加载模板详情失败"));
    }

    void editDialogChecksAndAddsHerbsFromTheCatalogue() {
        Screen s;
        auto* screen = s.open<PrescriptionTemplatesView>();
        screen->openNew();
        TemplateEditDialog* dialog = screen->editDialog();
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->saveButton()->text(), QStringLiteral("创建模板"));
        QTRY_VERIFY(!dialog->loadingForms());
        QCOMPARE(dialog->formButton()->text(), QStringLiteral("请选择剂型"));
        dialog->saveButton()->click();
        QTRY_VERIFY(labelTexts(dialog).contains(QStringLiteral("请输入模板名称")));
        QVERIFY(labelTexts(dialog).contains(QStringLiteral("请输入模板描述")));
        dialog->nameField()->setText(QStringLiteral("补气方"));
        dialog->descriptionField()->setPlainText(QStringLiteral("气虚乏力"));
        dialog->saveButton()->click();
        QTRY_COMPARE(s.lastNotice(), QStringLiteral("请选择剂型"));
        dialog->formButton()->click();
        QTRY_VERIFY(dialog->formPicker()->isOpen());
        QList<QPushButton*> options =
            dialog->formPicker()->findChildren<QPushButton*>(QStringLiteral("tplOption"));
        QVERIFY(!options.isEmpty());
        options.first()->click();
        QVERIFY(!dialog->formCode().isEmpty());
        dialog->saveButton()->click();
        QTRY_COMPARE(s.lastNotice(), QStringLiteral("请至少添加一味药材"));

        dialog->startPicking();
        QVERIFY(dialog->picking());
        QCOMPARE(dialog->herbSearchField()->placeholderText(),
                 QStringLiteral("输入药材名称搜索..."));
        dialog->herbSearch().setDelayMs(10);
        dialog->herbSearchField()->insert(QStringLiteral("当归"));
        QTRY_COMPARE(dialog->herbResults()->count(), 1);
        Q_EMIT dialog->herbResults()->itemActivated(dialog->herbResults()->item(0));
        QVERIFY(!dialog->picking());
        QCOMPARE(dialog->items().size(), 1);
        QCOMPARE(dialog->items().first().dosage, QStringLiteral("10.00"));
        QLineEdit* dosage = dialog->dosageField(0);
        dosage->clear();
        QTest::keyClicks(dosage, QStringLiteral("12.5g"));
        QCOMPARE(dosage->text(), QStringLiteral("12.5"));
        QCOMPARE(dialog->items().first().dosage, QStringLiteral("12.5"));
        dialog->saveButton()->click();
        QTRY_COMPARE(s.lastNotice(), QStringLiteral("处方模板创建成功"));
        QVERIFY(!dialog->isOpen());
    }

    void phraseScreenUsesAndDeletes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("word");
        QTest::newRow("symptom") << int(PhraseTemplatesView::Kind::Symptom)
                                 << QStringLiteral("症状模板");
        QTest::newRow("advice") << int(PhraseTemplatesView::Kind::Advice)
                                << QStringLiteral("医嘱模板");
    }
    void phraseScreenUsesAndDeletes() {
        QFETCH(int, kind);
        QFETCH(QString, word);
        Screen s;
        auto* screen = s.open<PhraseTemplatesView>(PhraseTemplatesView::Kind(kind));
        QTRY_VERIFY(!screen->shownPhrases().isEmpty());
        const PhraseTemplate system = screen->shownPhrases().first();
        QPushButton* use = buttonNamed(screen, QStringLiteral("使用"));
        QVERIFY(use);
        use->click();
        QCOMPARE(s.lastNotice(), QStringLiteral("应用%1: %2").arg(word, system.title));
        screen->selectTab(false);
        QTRY_VERIFY(!screen->shownPhrases().isEmpty());
        const PhraseTemplate personal = screen->shownPhrases().first();
        QCoro::waitFor(screen->confirmDelete(personal));
        QCOMPARE(s.confirmations.last().content,
                 QStringLiteral("确定要删除%1\"%2\"吗？").arg(word, personal.title));
        QCOMPARE(s.lastNotice(), word + QStringLiteral("删除成功"));

        screen->editDialog()->openFor(std::nullopt);
        screen->editDialog()->nameField()->setText(QStringLiteral("名称"));
        QCoro::waitFor(screen->editDialog()->save());
        QCOMPARE(s.lastNotice(), QStringLiteral("请填写完整信息"));
        screen->editDialog()->contentField()->setPlainText(QStringLiteral("内容"));
        QCoro::waitFor(screen->editDialog()->save());
        QCOMPARE(s.lastNotice(), word + QStringLiteral("创建成功"));
        QVERIFY(!screen->editDialog()->isOpen());
    }

    void pickerYieldsTheChosenTemplate() {
        Screen s;
        TemplatePickerDialog picker(s.ctx.app().templateService(), s.feedback, &s.window);
        s.window.show();
        std::optional<PrescriptionTemplate> chosen;
        bool done = false;
        QCoro::connect(picker.pick(), &picker, [&](std::optional<PrescriptionTemplate> result) {
            chosen = std::move(result);
            done = true;
        });
        QTRY_VERIFY(!picker.entryButtons().isEmpty());
        QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("modalSubtitle"))->text(),
                 QStringLiteral("%1 个").arg(picker.model().total()));
        QTRY_COMPARE(picker.chipButtons().size(), 4); // 全部 and three departments
        picker.entryButtons().first()->click();
        QTRY_VERIFY(done);
        QVERIFY(chosen.has_value());
        QVERIFY(!chosen->items.isEmpty());
        QVERIFY(!picker.isOpen());

        // Closing yields nothing.
        done = false;
        QCoro::connect(picker.pick(), &picker, [&](std::optional<PrescriptionTemplate> result) {
            chosen = std::move(result);
            done = true;
        });
        picker.closeModal();
        QTRY_VERIFY(done);
        QVERIFY(!chosen.has_value());
    }
};

QTEST_MAIN(TestTemplateScreens)
#include "tst_template_screens.moc"
