#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "prescription/draft_fixture.h"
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
#include "support/test_context.h"
#include "ui/busy_button.h"
#include "ui/search_field.h"
#include "ui/view_context.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace hc;
using namespace hc::test;

namespace {

// A template screen in a window of its own on the demo backend (or on scripted replies).
// Notices are collected and confirmations answered with `confirmAnswer`.
template <typename Context = DemoContext> struct Screen {
    Context ctx;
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

const QString templatesPath = QStringLiteral("/prescription/templates");

QString queryText(const HttpRequest& request, const QString& name) {
    return QUrlQuery(QUrl(request.url)).queryItemValue(name, QUrl::FullyDecoded);
}

FakeTransport::Reply refusal() {
    return FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("服务异常"));
}

FakeTransport::Reply listOf(const QJsonArray& list, int total) {
    return FakeTransport::envelope(
        QJsonObject{{QStringLiteral("list"), list}, {QStringLiteral("total"), total}});
}

QJsonArray templateList(int count, bool isSystem) {
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(QJsonObject{{QStringLiteral("id"), i},
                                {QStringLiteral("title"), QStringLiteral("方%1").arg(i)},
                                {QStringLiteral("is_system"), isSystem},
                                {QStringLiteral("item_count"), 3}});
    return list;
}

// Scripted replies for the dialogs: the dosage form "汤剂" and empty lists elsewhere.
void scriptBasics(FakeTransport& t) {
    t.on("GET", QStringLiteral("/prescription/dosage-forms"),
         FakeTransport::envelope(
             QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                    {QStringLiteral("name"), QStringLiteral("汤剂")},
                                    {QStringLiteral("code"), QStringLiteral("decoction")}}}));
    t.setFallback([](const HttpRequest&) { return listOf({}, 0); });
}

int pageRequests(const FakeTransport& t, const QString& page) {
    int count = 0;
    for (const HttpRequest& request : t.sent())
        if (FakeTransport::pathOf(request.url) == templatesPath &&
            queryText(request, QStringLiteral("page")) == page)
            ++count;
    return count;
}

void scrollToEnd(QScrollArea* area) {
    QScrollBar* bar = area->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
}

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

        // A missing detail is reported with the service's reason, not shown.
        tpl.id = 999;
        QCoro::waitFor(screen->openDetail(tpl));
        QCOMPARE(s.lastNotice(), QStringLiteral("加载模板详情失败: 模板不存在"));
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
        QVERIFY(dialog->items().first().dosage.isEmpty());
        QLineEdit* dosage = dialog->dosageField(0);
        dosage->clear();
        QTest::keyClicks(dosage, QStringLiteral("."));
        dialog->saveButton()->click();
        QTRY_COMPARE(s.lastNotice(), QStringLiteral("请填写「当归」的用量"));
        QVERIFY(dialog->isOpen());
        QVERIFY(dosage->hasFocus());
        dosage->clear();
        QTest::keyClicks(dosage, QStringLiteral("12.5g"));
        QCOMPARE(dosage->text(), QStringLiteral("12.5"));
        QCOMPARE(dialog->items().first().dosage, QStringLiteral("12.5"));
        dialog->saveButton()->click();
        QTRY_COMPARE(s.lastNotice(), QStringLiteral("处方模板创建成功"));
        QVERIFY(!dialog->isOpen());
    }

    // "编辑" on a card gets a list entry, which may lack the herbs and the links: the dialog
    // loads the template first and saves what it read, links included.
    void editingACardLoadsTheTemplateFirst() {
        Screen<TestContext> s;
        FakeTransport& t = s.ctx.transport();
        scriptBasics(t);
        QJsonObject entry{{QStringLiteral("id"), 8},
                          {QStringLiteral("title"), QStringLiteral("补气方")},
                          {QStringLiteral("description"), QStringLiteral("气虚")},
                          {QStringLiteral("is_system"), false},
                          {QStringLiteral("item_count"), 2}};
        t.setFallback([entry](const HttpRequest& request) {
            const bool personal = queryText(request, QStringLiteral("is_system")) == u"false";
            return listOf(personal ? QJsonArray{entry} : QJsonArray(), personal ? 1 : 0);
        });
        QJsonObject detail = entry;
        detail.insert(QStringLiteral("category_id"), 3);
        detail.insert(QStringLiteral("advice_template_id"), 21);
        detail.insert(QStringLiteral("symptom_template_id"), 22);
        detail.insert(QStringLiteral("items"),
                      QJsonArray{QJsonObject{{QStringLiteral("herb_id"), 101},
                                             {QStringLiteral("herb_name"), QStringLiteral("党参")},
                                             {QStringLiteral("quantity"), 9},
                                             {QStringLiteral("dosage"), QStringLiteral("9")}},
                                 QJsonObject{{QStringLiteral("herb_id"), 104},
                                             {QStringLiteral("herb_name"), QStringLiteral("甘草")},
                                             {QStringLiteral("quantity"), 6},
                                             {QStringLiteral("dosage"), QStringLiteral("6")}}});
        const QString detailPath = templatesPath + QStringLiteral("/8");
        t.on("GET", detailPath, refusal());
        auto gate = std::make_shared<Notifier>();
        t.on("GET", detailPath, test::held(FakeTransport::envelope(detail), gate));
        t.on("PUT", detailPath, FakeTransport::envelope(QJsonValue()));

        auto* screen = s.open<PrescriptionTemplatesView>();
        screen->selectTab(false);
        QTRY_COMPARE(visibleCards(screen).size(), 1);
        buttonNamed(visibleCards(screen).first(), QStringLiteral("编辑"))->click();
        TemplateEditDialog* dialog = screen->editDialog();
        QVERIFY(dialog->isOpen());
        QTRY_COMPARE(dialog->detailFailure(), QStringLiteral("加载模板详情失败: 服务异常"));
        QVERIFY(!dialog->saveButton()->isEnabled());

        buttonNamed(dialog, QStringLiteral("重试"))->click();
        QVERIFY(dialog->loadingDetail());
        QVERIFY(!dialog->saveButton()->isEnabled());
        QVERIFY(labelTexts(dialog).contains(QStringLiteral("正在加载模板详情...")));
        Q_EMIT gate->fired();
        QTRY_VERIFY(!dialog->loadingDetail());
        QCOMPARE(dialog->items().size(), 2);
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("补气方"));
        QTRY_VERIFY(dialog->saveButton()->isEnabled());
        dialog->saveButton()->click();
        QTRY_COMPARE(s.lastNotice(), QStringLiteral("处方模板更新成功"));
        const QJsonObject body =
            QJsonDocument::fromJson(t.last("PUT", detailPath)->body.value_or(QByteArray()))
                .object();
        QCOMPARE(body.value(u"items").toArray().size(), 2);
        QCOMPARE(body.value(u"category_id").toInt(), 3);
        QCOMPARE(body.value(u"advice_template_id").toInt(), 21);
        QCOMPARE(body.value(u"symptom_template_id").toInt(), 22);
    }

    // A save belongs to the opening it started in: while it runs the dialog cannot be closed,
    // its end leaves a later opening alone, and a failed save keeps what was typed.
    void saveBelongsToItsOpening_data() {
        QTest::addColumn<int>("kind"); // -1: prescription template, else a phrase kind
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("failed");
        QTest::newRow("prescription template")
            << -1 << templatesPath << QStringLiteral("处方模板创建成功")
            << QStringLiteral("处方模板创建失败");
        QTest::newRow("symptom phrase")
            << int(PhraseTemplatesView::Kind::Symptom)
            << QStringLiteral("/template-management/symptoms") << QStringLiteral("症状模板创建成功")
            << QStringLiteral("症状模板创建失败");
        QTest::newRow("advice phrase")
            << int(PhraseTemplatesView::Kind::Advice)
            << QStringLiteral("/template-management/advice") << QStringLiteral("医嘱模板创建成功")
            << QStringLiteral("医嘱模板创建失败");
    }
    void saveBelongsToItsOpening() {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(QString, created);
        QFETCH(QString, failed);
        Screen<TestContext> s;
        FakeTransport& t = s.ctx.transport();
        scriptBasics(t);
        auto gate = std::make_shared<Notifier>();
        t.on("POST", path, test::held(FakeTransport::envelope(QJsonValue()), gate));
        t.on("POST", path, refusal());

        BaseModal* dialog = nullptr;
        QLineEdit* name = nullptr;
        QPushButton* save = nullptr;
        std::function<void()> openNew;
        if (kind < 0) {
            auto* screen = s.open<PrescriptionTemplatesView>();
            TemplateEditDialog* edit = screen->editDialog();
            dialog = edit;
            name = edit->nameField();
            save = edit->saveButton();
            openNew = [screen, edit] {
                screen->openNew();
                QTRY_VERIFY(!edit->loadingForms());
                edit->descriptionField()->setPlainText(QStringLiteral("气虚"));
                edit->chooseForm({1, QStringLiteral("汤剂"), QStringLiteral("decoction"), {}, 0});
                edit->chooseHerb({101, QStringLiteral("党参"), QStringLiteral("g"), {}});
                QTest::keyClicks(edit->dosageField(0), QStringLiteral("9"));
            };
        } else {
            auto* screen = s.open<PhraseTemplatesView>(PhraseTemplatesView::Kind(kind));
            PhraseEditDialog* edit = screen->editDialog();
            dialog = edit;
            name = edit->nameField();
            save = edit->confirmButton();
            openNew = [edit] {
                edit->openFor(std::nullopt);
                edit->contentField()->setPlainText(QStringLiteral("内容"));
            };
        }
        auto* close = dialog->findChild<QToolButton*>(QStringLiteral("modalClose"));
        QPushButton* cancel = buttonNamed(dialog, QStringLiteral("取消"));
        QVERIFY(close && cancel);

        openNew();
        name->setText(QStringLiteral("第一次"));
        save->click();
        QTRY_COMPARE(t.count("POST", path), 1);
        QVERIFY(!close->isVisibleTo(dialog));
        QVERIFY(!cancel->isEnabled());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isOpen());

        // Whatever ended that opening, the old save's end does not touch the next one.
        dialog->closeModal();
        openNew();
        name->insert(QStringLiteral("第二次"));
        QVERIFY(save->isEnabled());
        Q_EMIT gate->fired();
        QTRY_COMPARE(s.lastNotice(), created);
        test::drain();
        QVERIFY(dialog->isOpen());
        QCOMPARE(name->text(), QStringLiteral("第二次"));
        QVERIFY(close->isVisibleTo(dialog));

        // A refused save keeps the dialog and what was typed.
        save->click();
        QTRY_COMPARE(s.lastNotice(), failed);
        QCOMPARE(t.count("POST", path), 2);
        QVERIFY(dialog->isOpen());
        QCOMPARE(name->text(), QStringLiteral("第二次"));
        QVERIFY(cancel->isEnabled());
    }

    // A screen's dialogs and busy overlay go with it, at once.
    void dialogsAndBusyGoWithTheScreen() {
        Screen<TestContext> s;
        FakeTransport& t = s.ctx.transport();
        scriptBasics(t);
        auto gate = std::make_shared<Notifier>();
        t.on("GET", templatesPath + QStringLiteral("/5"),
             test::held(FakeTransport::envelope(templateList(1, false).first()), gate));

        auto* screen = s.open<PrescriptionTemplatesView>();
        screen->openNew();
        QPointer<TemplateEditDialog> edit = screen->editDialog();
        QPointer<DosageFormPicker> forms = edit->formPicker();
        QPointer<TemplateDetailDialog> detail = screen->detailDialog();
        PrescriptionTemplate entry;
        entry.id = 5;
        auto loading = screen->openDetail(entry);
        QVERIFY(s.feedback.busy());
        delete screen;
        QVERIFY(!edit && !forms && !detail);
        QVERIFY(!s.feedback.busy());
        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(loading));
        QVERIFY(!s.feedback.busy());

        auto* phrases = s.open<PhraseTemplatesView>(PhraseTemplatesView::Kind::Symptom);
        QPointer<PhraseEditDialog> phrase = phrases->editDialog();
        phrase->openFor(std::nullopt);
        delete phrases;
        QVERIFY(!phrase);

        // The picker's detail load: its overlay goes with the picker.
        auto pickerGate = std::make_shared<Notifier>();
        t.on("GET", templatesPath + QStringLiteral("/6"),
             test::held(FakeTransport::envelope(templateList(1, false).first()), pickerGate));
        auto* picker =
            new TemplatePickerDialog(s.ctx.app().templateService(), s.feedback, &s.window);
        entry.id = 6;
        auto choosing = picker->choose(entry);
        QVERIFY(s.feedback.busy());
        delete picker;
        QVERIFY(!s.feedback.busy());
        Q_EMIT pickerGate->fired();
        QCoro::waitFor(std::move(choosing));
    }

    // A failed next page is asked again when the doctor asks, not by the list's end in a loop.
    void failedNextPageWaitsForTheDoctor() {
        Screen<TestContext> s;
        FakeTransport& t = s.ctx.transport();
        scriptBasics(t);
        t.setFallback([](const HttpRequest& request) {
            if (queryText(request, QStringLiteral("is_system")) != u"true")
                return listOf({}, 0);
            if (queryText(request, QStringLiteral("page")) == u"1")
                return listOf(templateList(20, true), 40);
            return refusal();
        });
        auto* screen = s.open<PrescriptionTemplatesView>();
        QTRY_COMPARE(visibleCards(screen).size(), 20);
        scrollToEnd(screen->scrollArea());
        QTRY_COMPARE(pageRequests(t, QStringLiteral("2")), 1);
        QTRY_VERIFY(screen->moreRetryButton()->isVisibleTo(screen));
        QVERIFY(labelTexts(screen).contains(QStringLiteral("加载失败：服务异常")));
        QTest::qWait(300);
        QCOMPARE(pageRequests(t, QStringLiteral("2")), 1);
        screen->moreRetryButton()->click();
        QTRY_COMPARE(pageRequests(t, QStringLiteral("2")), 2);
        QTest::qWait(300);
        QCOMPARE(pageRequests(t, QStringLiteral("2")), 2);

        TemplatePickerDialog picker(s.ctx.app().templateService(), s.feedback, &s.window);
        picker.openPicker();
        QTRY_COMPARE(picker.entryButtons().size(), 20);
        scrollToEnd(picker.scrollArea());
        QTRY_COMPARE(pageRequests(t, QStringLiteral("2")), 3);
        QTRY_VERIFY(picker.moreRetryButton()->isVisibleTo(&picker));
        QTest::qWait(300);
        QCOMPARE(pageRequests(t, QStringLiteral("2")), 3);
        picker.moreRetryButton()->click();
        QTRY_COMPARE(pageRequests(t, QStringLiteral("2")), 4);
        picker.closeModal();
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
