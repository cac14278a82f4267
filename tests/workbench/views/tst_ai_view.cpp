#include "app/app_context.h"
#include "core/feedback.h"
#include "core/storage_keys.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "prescription/draft_store.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "workbench/assistant_draft_fill.h"
#include "workbench/assistant_services.h"
#include "workbench/chat_conversation.h"
#include "workbench/constitution_assessment.h"
#include "workbench/views/ai_view.h"
#include "workbench/views/chat_composer.h"
#include "workbench/views/chat_history_dialog.h"
#include "workbench/views/chat_message_list.h"
#include "workbench/views/chat_message_widget.h"
#include "workbench/views/constitution_history_dialog.h"
#include "workbench/views/constitution_panel.h"
#include "workbench/views/constitution_report_view.h"
#include "workbench/views/constitution_supplement_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace hc;
using namespace hc::test;

namespace {

// The page on the demo backend, in a window of its own.
struct Page {
    DemoContext ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    ViewContext view{ctx.app(), router, feedback, commands};
    QWidget window;
    AiView* screen = nullptr;

    explicit Page(bool unconfigured = false) {
        theme::apply(*qApp);
        window.resize(1280, 900);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        router.setLoginSource([] { return true; });
        router.markInitialized();
        router.push(routeNames::ai);
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        if (unconfigured)
            ctx.preferences().set(demo::switchKeys::aiUnconfigured, QStringLiteral("1"));
        feedback.attachHost(&window);
        screen = new AiView(view, &window);
        window.layout()->addWidget(screen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoro::waitFor(ctx.app().prescription().loadPharmacies());
    }
    ChatMessageWidget* lastMessage() const {
        return screen->messageList()->messageWidgets().last();
    }
};

ChatMessage assistantMessage(const QString& text, AssistantResponse::Type type, bool withDraft) {
    ChatMessage message;
    message.role = ChatMessage::Role::Assistant;
    message.text = text;
    message.response = AssistantResponse::make(type, text);
    if (withDraft)
        message.response->prescriptionDraft = QJsonObject{{QStringLiteral("doses"), 7}};
    return message;
}

QCoro::Task<std::optional<ChatSessionPage>> savedConversations(AiChatHistoryService& history) {
    const Result<ChatSessionPage> page = co_await history.getSessions();
    co_return page ? std::optional<ChatSessionPage>(page.value()) : std::nullopt;
}

} // namespace

class TestAiView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modelTextIsShownLiterally_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold") << QStringLiteral("<b>加粗</b> 与 &amp;");
        QTest::newRow("image") << QStringLiteral("看图<img src=\"file:///etc/passwd\">");
    }
    void modelTextIsShownLiterally() {
        QFETCH(QString, text);
        ChatMessageWidget widget(
            assistantMessage(text, AssistantResponse::Type::ChatAnswer, false));
        QCOMPARE(widget.textLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(widget.textLabel()->text(), text);
        QVERIFY(widget.textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void draftButtonOnlyForReadyDrafts_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("withDraft");
        QTest::addColumn<QString>("button");
        using T = AssistantResponse::Type;
        QTest::newRow("template") << int(T::TemplateMatch) << true << QStringLiteral("立即开方");
        QTest::newRow("temporary")
            << int(T::TemporaryPrescriptionReady) << true << QStringLiteral("生成并开方");
        QTest::newRow("not supported") << int(T::PrescriptionNotSupported) << true << QString();
        QTest::newRow("no draft") << int(T::TemplateMatch) << false << QString();
    }
    void draftButtonOnlyForReadyDrafts() {
        QFETCH(int, type);
        QFETCH(bool, withDraft);
        QFETCH(QString, button);
        ChatMessageWidget widget(
            assistantMessage(QStringLiteral("好"), AssistantResponse::Type(type), withDraft));
        QCOMPARE(widget.draftButton() ? widget.draftButton()->text() : QString(), button);
    }

    void composerEnterSendsAndModifierEnterBreaksTheLine() {
        ChatComposer composer;
        composer.show();
        QSignalSpy sent(&composer, &ChatComposer::sendRequested);
        QPlainTextEdit* input = composer.input();
        QVERIFY(!composer.sendButton()->isEnabled());
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(sent.count(), 0);

        input->insertPlainText(QStringLiteral("第一行"));
        QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
        input->insertPlainText(QStringLiteral("第二行"));
        QCOMPARE(sent.count(), 0);
        QVERIFY(composer.sendButton()->isEnabled());
        const int twoRows = input->height();
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().first().toString(), QStringLiteral("第一行\n第二行"));

        for (int i = 0; i < 8; ++i)
            QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(input->height() > twoRows);
        const int fiveRows = input->height();
        QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(input->height(), fiveRows);

        composer.setSending(true);
        QVERIFY(!composer.sendButton()->isEnabled());
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(sent.count(), 1);
    }

    void demoAnswersEveryKindOfRequest_data() {
        QTest::addColumn<bool>("unconfigured");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("template") << false << QStringLiteral("开个四君子汤")
                                  << QStringLiteral("立即开方") << QStringLiteral("支持全部药材");
        QTest::newRow("template differs")
            << false << QStringLiteral("帮我开一个四物汤") << QStringLiteral("生成并开方")
            << QStringLiteral("同名模板与本次药材或用量不一致");
        QTest::newRow("not supported") << false << QStringLiteral("帮我开一个黄连阿胶汤")
                                       << QString() << QStringLiteral("未通过药名、用量或单位核对");
        QTest::newRow("clarify") << false << QStringLiteral("帮我开方") << QString()
                                 << QStringLiteral("完整的方名");
        QTest::newRow("chat") << false << QStringLiteral("咳嗽痰多、胸闷气短如何辨证") << QString()
                              << QStringLiteral("痰湿蕴肺");
        QTest::newRow("not configured")
            << true << QStringLiteral("你好") << QString()
            << QStringLiteral("AI 服务尚未配置，请联系管理员配置后再试。");
    }
    void demoAnswersEveryKindOfRequest() {
        QFETCH(bool, unconfigured);
        QFETCH(QString, question);
        QFETCH(QString, button);
        QFETCH(QString, fragment);
        Page page(unconfigured);
        QCoro::waitFor(page.screen->conversation().send(question));
        QCOMPARE(page.screen->messageList()->messageWidgets().size(), 2);
        ChatMessageWidget* answer = page.lastMessage();
        QVERIFY2(answer->textLabel()->text().contains(fragment),
                 qPrintable(answer->textLabel()->text()));
        QCOMPARE(answer->draftButton() ? answer->draftButton()->text() : QString(), button);
        QVERIFY(!page.screen->messageList()->welcome()->isVisible());
        QVERIFY(answer->isVisible());
    }

    // Signing out closes the page while the agent still waits for the service; the answer must
    // come back to services that are still there.
    void pageClosedWhileTheAgentWaits() {
        Page page;
        page.ctx.preferences().set(demo::switchKeys::slow, QStringLiteral("1"));
        QCoro::Task<> turn = page.screen->conversation().send(QStringLiteral("开个黄连阿胶汤"));
        delete page.screen;
        page.ctx.preferences().remove(demo::switchKeys::slow); // the model's answer was slow
        QCoro::waitFor(std::move(turn));
        QTRY_COMPARE(page.ctx.app().assistant().turns.running(), 0);
        QVERIFY(page.ctx.app().prescription().state().selectedMedicines.isEmpty());
    }

    // The page closes (here: the doctor signs out, or "立即开方" opens the form) while a turn is
    // still being answered: the turn is still saved to the doctor's conversations.
    void turnIsSavedAfterThePageCloses() {
        Page page;
        const QString question = QStringLiteral("帮我分析失眠多梦、心烦易怒的辨证思路");
        page.ctx.preferences().set(demo::switchKeys::slow, QStringLiteral("1"));
        QCoro::Task<> turn = page.screen->conversation().send(question);
        delete page.screen;
        page.ctx.preferences().remove(demo::switchKeys::slow); // only the answer was slow
        QCoro::waitFor(std::move(turn));
        QTRY_COMPARE(page.ctx.app().assistant().turns.running(), 0);
        const std::optional<ChatSessionPage> saved =
            QCoro::waitFor(savedConversations(page.ctx.app().assistant().history));
        QVERIFY(saved);
        QCOMPARE(saved->total, 3); // beside the demo's two earlier conversations
        QCOMPARE(saved->items.first().title, question);
    }

    // Constitution names come from the model; the chart reads its labels as rich text.
    void constitutionNamesAreChartedAsText() {
        ConstitutionReportView view;
        ConstitutionReport report;
        report.primaryConstitution.type = QStringLiteral("<b>阴虚质</b>");
        report.primaryConstitution.confidence = 4;
        ConstitutionType secondary;
        secondary.type = QStringLiteral("气虚&血瘀");
        secondary.confidence = 2;
        report.secondaryConstitution = secondary;
        view.setReport(report);
        QCOMPARE(view.chartLabels(), (QStringList{QStringLiteral("气虚&amp;血瘀"),
                                                  QStringLiteral("&lt;b&gt;阴虚质&lt;/b&gt;")}));
    }

    // The dialogs the page opened over the window go with it.
    void dialogsGoWithThePage_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("chat history") << QStringLiteral("chat history");
        QTest::newRow("assessment history") << QStringLiteral("assessment history");
        QTest::newRow("supplement") << QStringLiteral("supplement");
    }
    void dialogsGoWithThePage() {
        QFETCH(QString, dialog);
        Page page;
        ConstitutionPanel* panel = page.screen->assessment();
        QPointer<BaseModal> opened;
        if (dialog == QStringLiteral("chat history")) {
            page.screen->historyButton()->click();
            opened = page.screen->historyDialog();
        } else if (dialog == QStringLiteral("assessment history")) {
            page.screen->assessmentHistoryButton()->click();
            opened = panel->historyDialog();
        } else {
            page.screen->assessmentTab()->click();
            QCoro::waitFor(
                panel->assessment().start(QStringLiteral("近两月失眠多梦，口干心烦"), QString()));
            QVERIFY(panel->assessment().question());
            panel->supplementButton()->click();
            opened = panel->supplementDialog();
        }
        QVERIFY(opened);
        QTRY_VERIFY(opened->isOpen());
        delete page.screen;
        QVERIFY(!opened);
        QCoreApplication::processEvents();
    }

    void draftButtonOpensThePrescriptionForm() {
        Page page;
        QCoro::waitFor(page.screen->conversation().send(QStringLiteral("开个小柴胡汤")));
        QPushButton* button = page.lastMessage()->draftButton();
        QVERIFY(button);
        QSignalSpy running(&page.screen->draftFill(), &AssistantDraftFill::runningChanged);
        button->click();
        while (page.screen->draftFill().running())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCOMPARE(page.router.current().name(), routeNames::prescription);
        const DraftState& draft = page.ctx.app().prescription().state();
        QCOMPARE(draft.selectedMedicines.size(), 7);
        QCOMPARE(draft.selectedPharmacy->id, 1);
        // The line keeps its note; the advice does not repeat it.
        const auto banxia = std::find_if(
            draft.selectedMedicines.cbegin(), draft.selectedMedicines.cend(),
            [](const MedicineItem& item) { return item.name == QStringLiteral("半夏"); });
        QVERIFY(banxia != draft.selectedMedicines.cend());
        QCOMPARE(banxia->note, std::optional<QString>(QStringLiteral("姜制")));
        QVERIFY(!draft.medicalAdvice.contains(QStringLiteral("姜制")));
    }
};

QTEST_MAIN(TestAiView)
#include "tst_ai_view.moc"
