/*
 * Checks how the assistant page's ChatConversation shows, saves and lists chat turns, running over
 * ChatTurns, AiChatService and AiChatHistoryService with a scripted model and fake HTTP endpoints.
 * The Chat fixture answers every saved turn with session 5 and collects raised notices. Gates on
 * the model and on transport replies hold answers back, so tests can change the page in the
 * meantime. The tests cover adoption of the saved session, late model, open and list answers
 * losing to newer choices, a full history refusing only new conversations, deletion counts, and
 * turns that finish after their page is gone or their sign-in has ended.
 */
#include "app/app_context.h"
#include "core/feedback.h"
#include "core/storage_keys.h"
#include "support/test_context.h"
#include "workbench/assistant_agent.h"
#include "workbench/assistant_chat_service.h"
#include "workbench/assistant_fakes.h"
#include "workbench/chat_conversation.h"
#include "workbench/chat_history_service.h"
#include "workbench/chat_turns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

// A session record as the history service lists it, titled from its id and holding two messages;
// the summary is empty unless given.
QJsonObject session(qint64 id, const QString& lastAt, const QString& summary = QString()) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), QStringLiteral("对话%1").arg(id)},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("message_count"), 2},
            {QStringLiteral("last_message_at"), lastAt}};
}

// The page's conversation over a scripted model and a fake service.
struct Chat {
    // Members are built in declaration order from those above them. Only page sits in a
    // unique_ptr, so a test can destroy the page while turns, history and the model live on; after
    // that the conversation reference must not be used.
    TestContext ctx;
    ScriptedModel model{ctx.app().requests()};
    FakeCatalogue catalogue;
    PrescribingAgent agent{model, ctx.app().templateService(), catalogue};
    AiChatService chat{model, agent};
    AiChatHistoryService history{ctx.app().service(), ctx.clock()};
    ChatTurns turns{chat, history, ctx.app().requests(), ctx.clock()};
    Feedback feedback;
    QObject host; // stands for the window that shows the notices
    std::unique_ptr<ChatConversation> page = std::make_unique<ChatConversation>(
        turns, history, ctx.app().prescription(), feedback, ctx.clock());
    ChatConversation& conversation = *page;
    QList<Notice> notices;

    Chat() {
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        feedback.attachHost(&host);
        // Each notice raised through feedback is appended to notices, which noticeTexts reads
        // back.
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        // By default every saved turn is answered with session 5, carrying the summary 摘要, and
        // with message ids 11 and 12.
        savedAs(session(5, QStringLiteral("2026-12-13T10:00:00"), QStringLiteral("摘要")));
    }
    void savedAs(const QJsonObject& saved) {
        ctx.transport().replace(
            "POST", QStringLiteral("/ai-chat/turns"),
            FakeTransport::envelope(QJsonObject{{QStringLiteral("session"), saved},
                                                {QStringLiteral("user_message_id"), 11},
                                                {QStringLiteral("assistant_message_id"), 12}}));
    }
    // Installs one list answer whose total is a numeric string, then loads the list and waits for
    // it.
    void listed(const QJsonArray& items, int total) {
        ctx.transport().replace("GET", QStringLiteral("/ai-chat/sessions"),
                                FakeTransport::envelope(QJsonObject{
                                    {QStringLiteral("items"), items},
                                    {QStringLiteral("total"), QString::number(total)}}));
        QCoro::waitFor(conversation.loadSessions(false));
    }
    // The answer is queued before sending because the scripted model replies from that queue.
    void send(const QString& text, const QString& answer = QStringLiteral("回答")) {
        model.answers.enqueue(Result<QString>::ok(answer));
        QCoro::waitFor(conversation.send(text));
    }
    // The list answers with these conversations; a gate holds the answer back.
    void listedLater(const QJsonArray& items, int total, std::shared_ptr<Notifier> gate) {
        FakeTransport::Reply reply = FakeTransport::envelope(
            QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("total"), total}});
        reply.gate = std::move(gate);
        ctx.transport().on("GET", QStringLiteral("/ai-chat/sessions"), reply);
    }
    // The session's messages are a single user message whose text names the session, so a test can
    // tell which session is shown.
    void opensLater(qint64 id, std::shared_ptr<Notifier> gate) {
        FakeTransport::Reply reply = FakeTransport::envelope(QJsonObject{
            {QStringLiteral("session"), session(id, QStringLiteral("2026-12-10T09:00:00"))},
            {QStringLiteral("messages"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), id * 10},
                                    {QStringLiteral("role"), QStringLiteral("user")},
                                    {QStringLiteral("text"), QStringLiteral("对话%1").arg(id)}}}}});
        reply.gate = std::move(gate);
        ctx.transport().replace("GET", QStringLiteral("/ai-chat/sessions/%1/messages").arg(id),
                                reply);
    }
    // Body of the latest turn posted for saving, or an empty object when none was sent.
    QJsonObject lastSavedTurn() {
        const HttpRequest* sent = ctx.transport().last("POST", QStringLiteral("/ai-chat/turns"));
        return sent && sent->body ? QJsonDocument::fromJson(*sent->body).object() : QJsonObject();
    }
    QStringList noticeTexts() const {
        QStringList texts;
        for (const Notice& notice : notices)
            texts.append(notice.text);
        return texts;
    }
};

} // namespace

class TestChatConversation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One listed session with total 1. The first send is trimmed, shown with a local id beside its
    // ChatAnswer reply, and saved with session_id 0 since no session is open. The saved session 5
    // is then adopted with its summary and counted, so the total goes from 1 to 2.
    void turnIsShownSavedAndItsConversationAdopted() {
        Chat c;
        c.listed({session(2, QStringLiteral("2026-12-12T09:00:00"))}, 1);
        c.send(QStringLiteral("  失眠怎么辨证  "));
        QCOMPARE(c.conversation.messages().size(), 2);
        QCOMPARE(c.conversation.messages().first().text, QStringLiteral("失眠怎么辨证"));
        QVERIFY(c.conversation.messages().first().id.startsWith(QStringLiteral("local-user-")));
        QCOMPARE(c.conversation.messages().last().response->type,
                 AssistantResponse::Type::ChatAnswer);
        QVERIFY(!c.conversation.sending());
        QCOMPARE(c.lastSavedTurn().value(u"session_id").toInt(), 0);
        QCOMPARE(
            c.lastSavedTurn()[QStringLiteral("assistant_message")][QStringLiteral("response_type")]
                .toString(),
            QStringLiteral("chatAnswer"));
        QCOMPARE(c.conversation.currentSessionId(), std::optional<qint64>(5));
        QCOMPARE(c.conversation.summary(), QStringLiteral("摘要"));
        // The new conversation goes first; the total counts it once.
        QCOMPARE(c.conversation.sessions().first().id, 5);
        QCOMPARE(c.conversation.total(), 2);

        // The second turn goes into session 5, which is already listed, so the total stays 2.
        c.send(QStringLiteral("再问一句"));
        QCOMPARE(c.lastSavedTurn().value(u"session_id").toInt(), 5);
        QCOMPARE(c.conversation.total(), 2);
        // Index 0 holds the general system prompt and index 1 the summary message, both ahead of
        // the user's text.
        const QList<ModelMessage>& asked = c.model.calls.last().messages;
        QVERIFY(asked[1].content.endsWith(QStringLiteral("摘要")));
        QCOMPARE(asked.last().content, QStringLiteral("再问一句"));

        // Accepted without a record: not saved.
        c.ctx.transport().replace("POST", QStringLiteral("/ai-chat/turns"),
                                  FakeTransport::envelope(QJsonValue()));
        // Both messages of the unsaved turn are still shown, six messages in all, and the failed
        // save is reported as a notice.
        c.send(QStringLiteral("第三句"));
        QCOMPARE(c.conversation.messages().size(), 6);
        QCOMPARE(c.noticeTexts().last(),
                 QStringLiteral("对话已完成，但历史保存失败：保存会话失败"));
    }

    // The model is held by a gate, so the turn is still sending when a new conversation starts;
    // the late answer must neither appear in it nor open a session.
    void lateAnswerStaysOutOfTheNewConversation() {
        Chat c;
        c.model.gate = std::make_shared<Notifier>();
        c.model.answers.enqueue(Result<QString>::ok(QStringLiteral("迟到的回答")));
        QCoro::Task<> turn = c.conversation.send(QStringLiteral("你好"));
        QCOMPARE(c.conversation.messages().size(), 1);
        QVERIFY(c.conversation.sending());

        c.conversation.startNew();
        QVERIFY(c.conversation.messages().isEmpty());
        Q_EMIT c.model.gate->fired();
        // Releasing the gate lets the held turn finish before the checks.
        QCoro::waitFor(std::move(turn));

        QVERIFY(c.conversation.messages().isEmpty());
        QVERIFY(!c.conversation.currentSessionId());
        // Still saved where it was asked, and listed.
        QCOMPARE(c.lastSavedTurn()[QStringLiteral("assistant_message")][QStringLiteral("text")]
                     .toString(),
                 QStringLiteral("迟到的回答"));
        QCOMPARE(c.conversation.sessions().first().id, 5);
    }

    // A listed total of 30 counts as full. Starting a new conversation and sending in one both
    // emit historyWanted and raise the notice, and the send never reaches the model.
    void fullHistoryRefusesNewConversationsOnly() {
        Chat c;
        c.listed({session(3, QStringLiteral("2026-12-10T09:00:00"))}, 30);
        QSignalSpy historyWanted(&c.conversation, &ChatConversation::historyWanted);

        c.conversation.startNew();
        QCoro::waitFor(c.conversation.send(QStringLiteral("你好")));
        QCOMPARE(historyWanted.count(), 2);
        QCOMPARE(c.noticeTexts(),
                 QStringList(2, QStringLiteral("历史对话已经满了，请先清理后继续")));
        QVERIFY(c.conversation.messages().isEmpty());
        QVERIFY(c.model.calls.isEmpty());

        c.ctx.transport().onJson(
            "GET", QStringLiteral("/ai-chat/sessions/3/messages"),
            QJsonObject{{QStringLiteral("code"), 200},
                        {QStringLiteral("data"),
                         QJsonObject{{QStringLiteral("session"),
                                      session(3, QStringLiteral("2026-12-10T09:00:00"))},
                                     {QStringLiteral("messages"), QJsonArray()}}}});
        // Opening an existing session lifts the refusal: a turn there is answered and saved into
        // session 3.
        QCoro::waitFor(c.conversation.openSession(3));
        c.savedAs(session(3, QStringLiteral("2026-12-13T11:00:00")));
        c.send(QStringLiteral("继续"));
        QCOMPARE(c.conversation.messages().size(), 2);
        QCOMPARE(c.lastSavedTurn().value(u"session_id").toInt(), 3);
    }

    // Deleting the open session 5 clears the chat and drops the total from 2 to 1.
    void deletingTheOpenConversationClearsTheChat() {
        Chat c;
        c.listed({session(5, QStringLiteral("2026-12-12T09:00:00")),
                  session(6, QStringLiteral("2026-12-11T09:00:00"))},
                 2);
        c.send(QStringLiteral("你好"));
        QCOMPARE(c.conversation.currentSessionId(), std::optional<qint64>(5));
        c.ctx.transport().onJson("DELETE", QStringLiteral("/ai-chat/sessions/5"),
                                 QJsonObject{{QStringLiteral("code"), 200}});
        QCoro::waitFor(c.conversation.deleteSession(5));
        QVERIFY(c.conversation.messages().isEmpty());
        QVERIFY(!c.conversation.currentSessionId());
        QCOMPARE(c.conversation.total(), 1);
        QCOMPARE(c.conversation.sessions().size(), 1);
        QCOMPARE(c.noticeTexts().last(), QStringLiteral("对话已删除"));

        // The service answers a second delete of the same conversation as done: counted once.
        c.ctx.transport().onJson("DELETE", QStringLiteral("/ai-chat/sessions/6"),
                                 QJsonObject{{QStringLiteral("code"), 200}});
        // After 6 is deleted, the list is reloaded with only session 7 and total 1; deleting 6
        // again leaves the total at 1, since 6 is no longer listed.
        QCoro::waitFor(c.conversation.deleteSession(6));
        c.listed({session(7, QStringLiteral("2026-12-11T09:00:00"))}, 1);
        QCoro::waitFor(c.conversation.deleteSession(6));
        QCOMPARE(c.conversation.total(), 1);
        QCOMPARE(c.conversation.sessions().size(), 1);
    }

    // The page closes, or the sign-in ends, while the model is still answering.
    void turnFinishesWithoutItsPage_data() {
        QTest::addColumn<bool>("signInEnds");
        QTest::newRow("page closed") << false;
        QTest::newRow("sign-in ended") << true;
    }
    // The model is held while the page is destroyed and, in one row, while the login generation is
    // bumped; the turn still runs down to zero in ChatTurns.
    void turnFinishesWithoutItsPage() {
        QFETCH(bool, signInEnds);
        Chat c;
        c.model.gate = std::make_shared<Notifier>();
        c.model.answers.enqueue(Result<QString>::ok(QStringLiteral("迟到的回答")));
        QCoro::Task<> turn = c.conversation.send(QStringLiteral("你好"));
        QCOMPARE(c.turns.running(), 1);
        c.page.reset();
        if (signInEnds)
            c.ctx.app().requests().bumpLoginGeneration();
        Q_EMIT c.model.gate->fired();
        QCoro::waitFor(std::move(turn));
        // QTRY_COMPARE keeps processing events while it waits, so the count can drop when the
        // coroutine's remaining work runs.
        QTRY_COMPARE(c.turns.running(), 0);

        // Saved where it was asked, unless it belongs to a sign-in that has ended.
        QCOMPARE(c.ctx.transport().count("POST", QStringLiteral("/ai-chat/turns")),
                 signInEnds ? 0 : 1);
        if (!signInEnds)
            QCOMPARE(c.lastSavedTurn()[QStringLiteral("assistant_message")][QStringLiteral("text")]
                         .toString(),
                     QStringLiteral("迟到的回答"));
        QVERIFY(c.notices.isEmpty());
    }

    // A new page lists the turn its closed predecessor saved, once.
    void savedTurnReachesEveryPage() {
        // A second page shares the same turns and history as the first.
        Chat c;
        ChatConversation other(c.turns, c.history, c.ctx.app().prescription(), c.feedback,
                               c.ctx.clock());
        // A turn sent from the first page is listed by both pages, and each counts it once.
        c.send(QStringLiteral("你好"));
        QCOMPARE(other.total(), 1);
        QCOMPARE(other.sessions().first().id, 5);
        QCOMPARE(c.conversation.total(), 1);
    }

    // Opening A and then B while A is slow shows B; so does starting a new conversation.
    void laterChoiceWins() {
        // Session 3 answers only when its gate fires; session 4 answers at once.
        Chat c;
        auto slowA = std::make_shared<Notifier>();
        c.opensLater(3, slowA);
        c.opensLater(4, nullptr);
        QCoro::Task<> openingA = c.conversation.openSession(3);
        QCoro::waitFor(c.conversation.openSession(4));
        QCOMPARE(c.conversation.currentSessionId(), std::optional<qint64>(4));
        // Session 3's answer arrives after 4 was opened and is dropped, so 4 stays shown.
        Q_EMIT slowA->fired();
        QCoro::waitFor(std::move(openingA));
        QCOMPARE(c.conversation.currentSessionId(), std::optional<qint64>(4));
        QCOMPARE(c.conversation.messages().first().text, QStringLiteral("对话4"));

        auto slowAgain = std::make_shared<Notifier>();
        c.opensLater(3, slowAgain);
        QCoro::Task<> reopening = c.conversation.openSession(3);
        // Starting a new conversation also outranks an open that is still in flight.
        c.conversation.startNew();
        Q_EMIT slowAgain->fired();
        QCoro::waitFor(std::move(reopening));
        QVERIFY(!c.conversation.currentSessionId());
        QVERIFY(c.conversation.messages().isEmpty());
    }

    // An older list answer never replaces a newer one, so the count of saved conversations
    // cannot drop under the cap by a late answer.
    void olderListAnswerIsDropped() {
        // The first list request gets the held answer with total 29; the second, queued after it,
        // gets 30.
        Chat c;
        auto slow = std::make_shared<Notifier>();
        const QJsonArray one{session(2, QStringLiteral("2026-12-12T09:00:00"))};
        c.listedLater(one, 29, slow);
        c.ctx.transport().on("GET", QStringLiteral("/ai-chat/sessions"),
                             FakeTransport::envelope(QJsonObject{{QStringLiteral("items"), one},
                                                                 {QStringLiteral("total"), 30}}));
        QCoro::Task<> older = c.conversation.loadSessions(true);
        QCoro::waitFor(c.conversation.loadSessions(true));
        QCOMPARE(c.conversation.total(), 30);
        // The older answer then arrives, but the total stays 30 and loading ends, so starting a
        // new conversation is still refused as full.
        Q_EMIT slow->fired();
        QCoro::waitFor(std::move(older));
        QCOMPARE(c.conversation.total(), 30);
        QVERIFY(!c.conversation.loadingSessions());
        c.conversation.startNew();
        QCOMPARE(c.noticeTexts().last(), QStringLiteral("历史对话已经满了，请先清理后继续"));
    }

    // A list asked for before a turn was saved is asked for again instead of hiding the turn.
    void listAnswerFromBeforeASaveIsAskedAgain() {
        // The held list answer predates the turn that send saves in the meantime. When it arrives
        // it lacks session 5, so the list is asked for again, and the second answer, with sessions
        // 5 and 2 and total 30, is kept.
        Chat c;
        auto slow = std::make_shared<Notifier>();
        c.listedLater({session(2, QStringLiteral("2026-12-12T09:00:00"))}, 29, slow);
        c.ctx.transport().on("GET", QStringLiteral("/ai-chat/sessions"),
                             FakeTransport::envelope(QJsonObject{
                                 {QStringLiteral("items"),
                                  QJsonArray{session(5, QStringLiteral("2026-12-13T10:00:00")),
                                             session(2, QStringLiteral("2026-12-12T09:00:00"))}},
                                 {QStringLiteral("total"), 30}}));
        QCoro::Task<> listing = c.conversation.loadSessions(true);
        c.send(QStringLiteral("你好"));
        Q_EMIT slow->fired();
        QCoro::waitFor(std::move(listing));
        // Two list requests in all show the repeat.
        QCOMPARE(c.ctx.transport().count("GET", QStringLiteral("/ai-chat/sessions")), 2);
        QCOMPARE(c.conversation.total(), 30);
        QCOMPARE(c.conversation.sessions().size(), 2);
        QVERIFY(!c.conversation.loadingSessions());
    }
};

// Runs the slots without a GUI application; the moc include serves the Q_OBJECT class declared in
// this source file.
QTEST_GUILESS_MAIN(TestChatConversation)
#include "tst_chat_conversation.moc"
