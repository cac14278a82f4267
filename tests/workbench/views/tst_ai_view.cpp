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
#include "workbench/chat_conversation.h"
#include "workbench/views/ai_view.h"
#include "workbench/views/chat_composer.h"
#include "workbench/views/chat_message_list.h"
#include "workbench/views/chat_message_widget.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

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
        QCoro::waitFor(std::move(turn));
        QVERIFY(page.ctx.app().prescription().state().selectedMedicines.isEmpty());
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
        QVERIFY(draft.medicalAdvice.contains(QStringLiteral("半夏：姜制")));
    }
};

QTEST_MAIN(TestAiView)
#include "tst_ai_view.moc"
