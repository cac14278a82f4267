/*
 * Checks the prescribing assistant from routing to stored messages: which requests go to the
 * prescribing agent, how the model's JSON reply is read, how doses are clamped, how a same-named
 * template decides the response type, which cases ask for clarification or become error replies,
 * what context the model is given, and how messages survive the wire form. Helpers build model
 * answers and template records as JSON. The Agent fixture wires a ScriptedModel, a FakeCatalogue
 * and the fake template endpoints into a PrescribingAgent behind an AiChatService. Each test slot
 * builds its own fixture, so no state passes between slots.
 */
#include "app/app_context.h"
#include "core/storage_keys.h"
#include "prescription/template_service.h"
#include "support/test_context.h"
#include "workbench/assistant_agent.h"
#include "workbench/assistant_chat_service.h"
#include "workbench/assistant_fakes.h"
#include "workbench/assistant_model.h"
#include "workbench/assistant_records.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Registers FakeTransport::Reply with the meta-type system so QTest::addColumn and QFETCH can
// carry it in the data rows of failuresBecomeErrorAnswers.
Q_DECLARE_METATYPE(hc::test::FakeTransport::Reply)

using namespace hc;
using namespace hc::test;

namespace {

// One herb of a model answer, always in grams; the note defaults to an empty string.
QJsonObject herb(const QString& name, double dosage, const QString& note = QString()) {
    return {{QStringLiteral("name"), name},
            {QStringLiteral("dosage"), dosage},
            {QStringLiteral("unit"), QStringLiteral("g")},
            {QStringLiteral("note"), note}};
}

// One model answer with intent prescription_agent. The aliases are a padded alias and an empty
// string, which the template test expects to come back as a single trimmed entry. doses is a
// QJsonValue so data rows can pass numbers or strings, and it is 7 by default.
QJsonObject formula(const QString& name, const QJsonArray& herbs, const QJsonValue& doses = 7) {
    return {{QStringLiteral("intent"), QStringLiteral("prescription_agent")},
            {QStringLiteral("formula_name"), name},
            {QStringLiteral("formula_aliases"), QJsonArray{QStringLiteral(" 别名 "), QString()}},
            {QStringLiteral("doses"), doses},
            {QStringLiteral("medical_advice"), QStringLiteral("早晚温服")},
            {QStringLiteral("herbs"), herbs}};
}

// Each name matches a catalogue entry that Agent adds (ids 101 to 104), so a formula built from
// these herbs is fully supported by the pharmacy.
const QJsonArray fourHerbs{herb(QStringLiteral("党参"), 9), herb(QStringLiteral("白术"), 9),
                           herb(QStringLiteral("茯苓"), 9), herb(QStringLiteral("甘草"), 6)};

// A template record in the shape the template endpoints return, with title and name equal and
// dosage form 颗粒剂. A matched template's dosage form is expected to reach the draft, while
// unmatched drafts carry 汤剂.
QJsonObject templateRecord(qint64 id, const QString& title,
                           const QList<std::pair<QString, double>>& items) {
    QJsonArray list;
    for (const auto& [name, quantity] : items)
        list.append(QJsonObject{{QStringLiteral("herb_name"), name},
                                {QStringLiteral("quantity"), quantity},
                                {QStringLiteral("unit"), QStringLiteral("g")}});
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("name"), title},
            {QStringLiteral("is_system"), true},
            {QStringLiteral("dosage_form"), QStringLiteral("颗粒剂")},
            {QStringLiteral("items"), list},
            {QStringLiteral("item_count"), list.size()}};
}

// Same names and amounts as fourHerbs, so a template built from these items agrees with the
// model's formula herb for herb.
const QList<std::pair<QString, double>> fourItems{{QStringLiteral("党参"), 9},
                                                  {QStringLiteral("白术"), 9},
                                                  {QStringLiteral("茯苓"), 9},
                                                  {QStringLiteral("甘草"), 6}};

// Wraps a list in the paged shape, with total equal to its size.
QJsonObject page(const QJsonArray& list) {
    return {{QStringLiteral("list"), list}, {QStringLiteral("total"), list.size()}};
}

// The agent over a scripted model, a small catalogue and the template endpoints of a fake service.
struct Agent {
    // Members are built in declaration order and each is constructed from the ones above it, so
    // moving a member up would hand an unbuilt object to its users.
    TestContext ctx;
    ScriptedModel model{ctx.app().requests()};
    FakeCatalogue catalogue;
    PrescribingAgent agent{model, ctx.app().templateService(), catalogue};
    AiChatService chat{model, agent};

    Agent() {
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        // Every herb of fourHerbs is in the catalogue; the draft's first item is expected to carry
        // id 101 from this entry.
        catalogue.add(101, QStringLiteral("党参"), 0.5);
        catalogue.add(102, QStringLiteral("白术"), 0.4);
        catalogue.add(103, QStringLiteral("茯苓"), 0.3);
        catalogue.add(104, QStringLiteral("甘草"), 0.2);
        // Empty system and personal lists by default, so tests that never set templates still get
        // both list answers and end with no template match.
        templates({}, {});
    }
    // The system list, then the personal one.
    void templates(const QJsonArray& system, const QJsonArray& personal) {
        // The system page goes in with replace and the personal page is queued after it, so the
        // first list request gets the system list and the second the personal one. Calling this
        // again in a test takes the place of the constructor's empty lists.
        ctx.transport().replace("GET", QStringLiteral("/prescription/templates"),
                                FakeTransport::envelope(page(system)));
        ctx.transport().on("GET", QStringLiteral("/prescription/templates"),
                           FakeTransport::envelope(page(personal)));
    }
    // Sends one message with no history and no summary, to pharmacy 1 by default, and blocks on
    // the coroutine with QCoro::waitFor until the response is ready.
    AssistantResponse run(const QString& text,
                          AgentPharmacy pharmacy = {1, QStringLiteral("禾川药房")}) {
        ChatMessage message;
        message.text = text;
        return QCoro::waitFor(chat.sendMessage(message, {}, QString(), pharmacy));
    }
};

ChatMessage message(ChatMessage::Role role, const QString& text) {
    ChatMessage m;
    m.role = role;
    m.text = text;
    return m;
}

} // namespace

class TestAssistantAgent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The three trigger phrases route to the agent even inside a sentence or with padding; a
    // question about a formula's make-up and a blank string go to plain chat.
    void routesByTriggerPhrases_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("agent");
        QTest::newRow("开个") << QStringLiteral("开个四君子汤") << true;
        QTest::newRow("帮我开") << QStringLiteral("  帮我开一个黄连阿胶汤 ") << true;
        QTest::newRow("开一帖") << QStringLiteral("给他开一帖桂枝汤") << true;
        QTest::newRow("question") << QStringLiteral("四君子汤的组成是什么") << false;
        QTest::newRow("blank") << QStringLiteral("   ") << false;
    }
    void routesByTriggerPhrases() {
        QFETCH(QString, text);
        QFETCH(bool, agent);
        QCOMPARE(isPrescribingRequest(text), agent);
    }

    // The same service asks the model in two ways: chat at temperature 0.5 with free text under
    // the general system prompt, and the agent at 0.1 in JSON mode under the agent prompt, with
    // the user's text sent unchanged as the last message.
    void chatAndAgentAskTheModelDifferently() {
        Agent a;
        // The answer is padded with spaces so the next check shows that a chat reply is trimmed.
        a.model.answers.enqueue(Result<QString>::ok(QStringLiteral("  脾胃气虚，宜益气健脾。 ")));
        const AssistantResponse chat = a.run(QStringLiteral("四君子汤的组成是什么"));
        QCOMPARE(chat.type, AssistantResponse::Type::ChatAnswer);
        QCOMPARE(chat.replyText, QStringLiteral("脾胃气虚，宜益气健脾。"));
        QCOMPARE(a.model.calls.last().temperature, 0.5);
        QVERIFY(!a.model.calls.last().wantJson);
        QCOMPARE(a.model.calls.last().messages.first().content, generalSystemPrompt());

        // answerJson queues the formula as the model's next answer; only the call that this run
        // makes is checked, not its response.
        a.model.answerJson(formula(QStringLiteral("四君子汤"), fourHerbs));
        a.run(QStringLiteral("开个四君子汤"));
        QCOMPARE(a.model.calls.last().temperature, 0.1);
        QVERIFY(a.model.calls.last().wantJson);
        QCOMPARE(a.model.calls.last().messages.first().content, agentSystemPrompt());
        QCOMPARE(a.model.calls.last().messages.last().content, QStringLiteral("开个四君子汤"));
    }

    // Rows cover a bare object, an object in a json fence surrounded by prose, a fence tag in
    // capitals, plain text, and a top-level array. The array fails because only a JSON object is
    // accepted.
    void readsJsonAroundFencesAndProse_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << QStringLiteral("{\"formula_name\":\"四物汤\"}") << true;
        QTest::newRow("fenced with prose")
            << QStringLiteral(
                   "好的，结果如下：\n```json\n{\"formula_name\":\"四物汤\"}\n```\n仅供参考")
            << true;
        QTest::newRow("fence in capitals")
            << QStringLiteral("```JSON\n{\"formula_name\":\"四物汤\"}\n```") << true;
        QTest::newRow("not json") << QStringLiteral("我不知道") << false;
        QTest::newRow("array") << QStringLiteral("[1, 2]") << false;
    }
    void readsJsonAroundFencesAndProse() {
        QFETCH(QString, reply);
        QFETCH(bool, ok);
        const Result<QJsonObject> json = readAgentJson(reply);
        QCOMPARE(json.isOk(), ok);
        if (ok)
            QCOMPARE(json.value().value(u"formula_name").toString(), QStringLiteral("四物汤"));
    }

    // Doses end up as whole numbers from 1 to 999: 0 and -4 rise to 1, 2000 falls to 999, and 3.9
    // is truncated to 3 rather than rounded to 4. The digit string "7" reads as 7, and text that
    // is not a number falls back to 1.
    void dosesAreClampedWholeNumbers_data() {
        QTest::addColumn<QJsonValue>("doses");
        QTest::addColumn<int>("expected");
        QTest::newRow("0") << QJsonValue(0) << 1;
        QTest::newRow("2000") << QJsonValue(2000) << 999;
        QTest::newRow("3.9") << QJsonValue(3.9) << 3;
        QTest::newRow("digits") << QJsonValue(QStringLiteral("7")) << 7;
        QTest::newRow("words") << QJsonValue(QStringLiteral("七剂")) << 1;
        QTest::newRow("negative") << QJsonValue(-4) << 1;
    }
    void dosesAreClampedWholeNumbers() {
        QFETCH(QJsonValue, doses);
        QFETCH(int, expected);
        // The same value is checked twice, once through readAgentReply alone and once in the draft
        // of a full run, so the parser and the draft cannot disagree.
        QCOMPARE(readAgentReply(formula(QStringLiteral("四君子汤"), fourHerbs, doses)).doses,
                 expected);
        Agent a;
        a.model.answerJson(formula(QStringLiteral("四君子汤"), fourHerbs, doses));
        const AssistantResponse response = a.run(QStringLiteral("开个四君子汤"));
        QVERIFY(response.prescriptionDraft);
        QCOMPARE(response.prescriptionDraft->value(u"doses").toInt(), expected);
    }

    // Each row gives the system and personal lists, the record served by the detail endpoint, the
    // expected response type, and whether the reply opens with the note that the template differs.
    void templateOfTheSameNameDecidesTheType_data() {
        QTest::addColumn<QJsonArray>("system");
        QTest::addColumn<QJsonArray>("personal");
        QTest::addColumn<QJsonObject>("detail");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("differsNote");
        const QJsonObject same = templateRecord(1, QStringLiteral("四君子汤"), fourItems);
        QList<std::pair<QString, double>> changed = fourItems;
        // Only the fourth herb changes, from 6 to 3, so the template differs from the model's
        // formula in a single amount.
        changed[3].second = 3;
        // Its title adds a bracketed qualifier, yet the other amounts row expects the differs
        // note, so this title still counts as the same name. The 加减 title of unrelated does not
        // count, as the none row shows.
        const QJsonObject differs = templateRecord(1, QStringLiteral("四君子汤（经典）"), changed);
        const QJsonObject other = templateRecord(9, QStringLiteral("四君子汤"), fourItems);
        const QJsonObject unrelated = templateRecord(5, QStringLiteral("四君子汤加减"), fourItems);
        using T = AssistantResponse::Type;
        QTest::newRow("same herbs")
            << QJsonArray{same} << QJsonArray{} << same << int(T::TemplateMatch) << false;
        QTest::newRow("other amounts") << QJsonArray{differs} << QJsonArray{unrelated} << differs
                                       << int(T::TemporaryPrescriptionReady) << true;
        // With two templates of that name, one system and one personal, the row expects no match
        // and no differs note, although one of them has the same herbs.
        QTest::newRow("two of that name") << QJsonArray{same} << QJsonArray{other} << same
                                          << int(T::TemporaryPrescriptionReady) << false;
        QTest::newRow("none") << QJsonArray{unrelated} << QJsonArray{} << unrelated
                              << int(T::TemporaryPrescriptionReady) << false;
    }
    void templateOfTheSameNameDecidesTheType() {
        QFETCH(QJsonArray, system);
        QFETCH(QJsonArray, personal);
        QFETCH(QJsonObject, detail);
        QFETCH(int, type);
        QFETCH(bool, differsNote);
        Agent a;
        a.templates(system, personal);
        // Serves the detail endpoint for the row's record, at /prescription/templates/ followed by
        // its id, wrapped in a code-200 envelope.
        a.ctx.transport().onJson(
            "GET", QStringLiteral("/prescription/templates/%1").arg(detail.value(u"id").toInt()),
            QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), detail}});
        a.model.answerJson(formula(QStringLiteral("四君子汤"), fourHerbs));
        const AssistantResponse response = a.run(QStringLiteral("开个四君子汤"));

        QCOMPARE(int(response.type), type);
        // When the differs note is present, it opens the reply and is followed by a blank line.
        QCOMPARE(response.replyText.startsWith(
                     QStringLiteral("同名模板与本次药材或用量不一致，已保留本次识别内容。\n\n")),
                 differsNote);
        // Every row expects the recognized-formula line naming the pharmacy and saying all herbs
        // are supported, followed by the herb list in name, amount and unit form.
        QVERIFY(response.replyText.contains(QStringLiteral(
            "已识别到“四君子汤”，当前药房（禾川药房）支持全部药材。\n\n- 党参 9g\n")));
        QVERIFY(response.offersDraft());
        const bool matched = type == int(AssistantResponse::Type::TemplateMatch);
        // Only a template match carries templateInfo and lends its dosage form to the draft. The
        // draft also takes the formula name as syndrome, the pharmacy id from run and the herb ids
        // from the catalogue.
        QCOMPARE(response.templateInfo.has_value(), matched);
        const QJsonObject draft = *response.prescriptionDraft;
        QCOMPARE(draft.value(u"dosage_form").toString(),
                 matched ? QStringLiteral("颗粒剂") : QStringLiteral("汤剂"));
        QCOMPARE(draft.value(u"syndrome").toString(), QStringLiteral("四君子汤"));
        QCOMPARE(draft.value(u"pharmacy_id").toInt(), 1);
        QCOMPARE(draft.value(u"items").toArray().size(), 4);
        QCOMPARE(draft.value(u"items")[0][QStringLiteral("herb_id")].toInt(), 101);
        // Of the padded alias and the empty one, only the trimmed alias remains.
        QCOMPARE(response.formulaAliases, QStringList{QStringLiteral("别名")});
    }

    // A fifth herb with no catalogue entry is enough to refuse the draft. The response still lists
    // all five herbs, split into one missing and four supported, and the reply names the missing
    // herb, the matched ones and the next steps to take.
    void oneUnmatchedHerbOffersNoDraft() {
        Agent a;
        QJsonArray herbs = fourHerbs;
        herbs.append(herb(QStringLiteral("升麻"), 6));
        a.model.answerJson(formula(QStringLiteral("补中益气汤"), herbs));
        const AssistantResponse response = a.run(QStringLiteral("帮我开补中益气汤"));
        QCOMPARE(response.type, AssistantResponse::Type::PrescriptionNotSupported);
        QVERIFY(!response.offersDraft());
        QVERIFY(!response.prescriptionDraft);
        QCOMPARE(response.missingHerbs.size(), 1);
        QCOMPARE(response.supportedHerbs.size(), 4);
        QCOMPARE(response.herbs.size(), 5);
        QCOMPARE(
            response.replyText,
            QStringLiteral(
                "已识别到“补中益气汤”，但当前药房（禾川药房）未通过药名、用量或单位核对：升麻。\n\n"
                "已匹配：党参、白术、茯苓、甘草\n\n"
                "请更换药房、手动替换药材，或先维护药房药材库后再开方。"));
    }

    // Each row ends in NeedClarification before any herb is looked up. A need_clarification intent
    // passes the model's question through as the reply, while a formula without herbs, or a run
    // without a pharmacy, gets a fixed text naming the formula.
    void clarifiesWhatItCannotCheck_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("withPharmacy");
        QTest::addColumn<QString>("reply");
        // Starts from an empty name and herb list, then overrides the intent and adds the
        // question.
        QJsonObject unsure = formula(QString(), {});
        unsure.insert(QStringLiteral("intent"), QStringLiteral("need_clarification"));
        unsure.insert(QStringLiteral("clarification_question"), QStringLiteral("是哪个方？"));
        QTest::newRow("unclear") << unsure << true << QStringLiteral("是哪个方？");
        QTest::newRow("no herbs") << formula(QStringLiteral("四君子汤"), {}) << true
                                  << QStringLiteral("我识别到了方名“四君子汤”，但暂时不能可靠确认它"
                                                    "的标准药材组成，请你确认一下方名后我再继续。");
        QTest::newRow("no pharmacy")
            << formula(QStringLiteral("四君子汤"), fourHerbs) << false
            << QStringLiteral("我已经识别到方名“四君子汤”并列出了药材，但当前没有可用药房，暂时无法"
                              "校验是否支持开方。");
    }
    void clarifiesWhatItCannotCheck() {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, withPharmacy);
        QFETCH(QString, reply);
        Agent a;
        a.model.answerJson(answer);
        // Rows with a pharmacy use id 1 and an empty name; AgentPharmacy{} gives the run no
        // pharmacy.
        const AssistantResponse response =
            a.run(QStringLiteral("开个方"), withPharmacy ? AgentPharmacy{1, {}} : AgentPharmacy{});
        QCOMPARE(response.type, AssistantResponse::Type::NeedClarification);
        QCOMPARE(response.replyText, reply);
        QVERIFY(!response.offersDraft());
        // The catalogue records its searches, so an empty list proves the agent stopped before
        // matching herbs.
        QVERIFY(a.catalogue.searched.isEmpty());
    }

    // Each row is a reply of the chat proxy and the error text expected for it. A 503 with a
    // message shows that message with advice to ask an administrator. A timeout and a refused
    // connection get their own texts, and a 500 and a reply with no choices share the generic
    // unavailable text.
    void failuresBecomeErrorAnswers_data() {
        QTest::addColumn<FakeTransport::Reply>("proxy");
        QTest::addColumn<QString>("text");
        QTest::newRow("not configured")
            << FakeTransport::json(
                   QJsonObject{{QStringLiteral("code"), 503},
                               {QStringLiteral("message"), QStringLiteral("AI 服务尚未配置")}},
                   503)
            << QStringLiteral("AI 服务尚未配置，请联系管理员配置后再试。");
        QTest::newRow("timeout") << FakeTransport::timeout()
                                 << QStringLiteral("抱歉，AI 响应超时，请稍后重试。");
        QTest::newRow("connection") << FakeTransport::failure(QStringLiteral("Connection refused"))
                                    << QStringLiteral("抱歉，AI 服务连接不稳定，请稍后重试。");
        QTest::newRow("server error") << FakeTransport::json(QJsonObject(), 500)
                                      << QStringLiteral("抱歉，AI 对话暂时不可用，请稍后重试。");
        QTest::newRow("no content")
            << FakeTransport::json(QJsonObject{{QStringLiteral("choices"), QJsonArray()}})
            << QStringLiteral("抱歉，AI 对话暂时不可用，请稍后重试。");
    }
    // A real AssistantModel over the fake transport replaces the scripted one, so the failure
    // comes from the proxy request itself.
    void failuresBecomeErrorAnswers() {
        QFETCH(FakeTransport::Reply, proxy);
        QFETCH(QString, text);
        TestContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        ctx.transport().on("POST", QStringLiteral("/ocr-proxy/chat"), proxy);
        AssistantModel model(ctx.app().requests());
        FakeCatalogue catalogue;
        PrescribingAgent agent(model, ctx.app().templateService(), catalogue);
        AiChatService chat(model, agent);
        // A chat question and a prescribing request both turn the same failure into the same Error
        // text.
        for (const QString& question : {QStringLiteral("你好"), QStringLiteral("开个四君子汤")}) {
            ChatMessage user;
            user.text = question;
            const AssistantResponse response =
                QCoro::waitFor(chat.sendMessage(user, {}, QString(), AgentPharmacy{1, {}}));
            QCOMPARE(response.type, AssistantResponse::Type::Error);
            QCOMPARE(response.replyText, text);
        }
        // The last request is the prescribing one from the second loop pass, so its body shows the
        // model name and the json_object response format that the agent asks for.
        const HttpRequest* sent = ctx.transport().last("POST", QStringLiteral("/ocr-proxy/chat"));
        QVERIFY(sent && sent->body);
        const QJsonObject body = QJsonDocument::fromJson(*sent->body).object();
        QCOMPARE(body.value(u"model").toString(), QStringLiteral("qwen3.8-omni-flash"));
        QCOMPARE(body.value(u"response_format")[QStringLiteral("type")].toString(),
                 QStringLiteral("json_object"));
    }

    // History of 14 padded messages, with even indexes from the user and odd ones from the
    // assistant, plus a blank user message inserted at index 10 to make 15.
    void contextIsSummaryAndLastTwelveMessagesWithText() {
        QList<ChatMessage> history;
        for (int i = 0; i < 14; ++i)
            history.append(message(i % 2 ? ChatMessage::Role::Assistant : ChatMessage::Role::User,
                                   QStringLiteral(" 第%1条 ").arg(i)));
        history.insert(10, message(ChatMessage::Role::User, QStringLiteral("   ")));
        const QList<ModelMessage> context = contextMessages(history, QStringLiteral("摘要"));
        // Worked through: the blank entry is skipped, and the last twelve messages with text are
        // 第2条 to 第13条, trimmed and keeping their roles. They follow one system message that ends
        // with the summary, giving 13.
        QCOMPARE(context.size(), 13);
        QCOMPARE(context.first().role, QStringLiteral("system"));
        QVERIFY(context.first().content.endsWith(QStringLiteral("：\n摘要")));
        QCOMPARE(context[1].content, QStringLiteral("第2条"));
        QCOMPARE(context[1].role, QStringLiteral("user"));
        QCOMPARE(context.last().content, QStringLiteral("第13条"));
        QCOMPARE(context.last().role, QStringLiteral("assistant"));
        // A blank summary adds no system message, leaving only the twelve.
        QCOMPARE(contextMessages(history, QStringLiteral("  ")).size(), 12);
    }

    // A template-match response with one herb, a template and a draft is attached to an assistant
    // message, written in wire form and read back.
    void wireFormsRoundTrip() {
        AssistantResponse response;
        response.type = AssistantResponse::Type::TemplateMatch;
        response.replyText = QStringLiteral("好");
        response.formulaName = QStringLiteral("四君子汤");
        AssistantHerb herb;
        herb.name = QStringLiteral("党参");
        herb.dosage = 1.5;
        herb.supported = true;
        herb.matchedId = 101;
        herb.matchedName = QStringLiteral("党参片");
        herb.price = 0.5;
        response.supportedHerbs = {herb};
        response.templateInfo = AssistantTemplate{3, QStringLiteral("四君子汤"), {}, true, 1, {}};
        response.prescriptionDraft = QJsonObject{{QStringLiteral("doses"), 7}};
        ChatMessage assistant = message(ChatMessage::Role::Assistant, QStringLiteral("好"));
        assistant.response = response;

        QJsonObject read = assistant.toWireJson();
        read.insert(QStringLiteral("id"), 42);
        // The role is padded and capitalized, so reading must trim it and ignore case to find an
        // assistant.
        read.insert(QStringLiteral("role"), QStringLiteral(" Assistant "));
        read.insert(QStringLiteral("sessionId"), 8); // the camel-case form is read as well
        // An id of 42 fills both serverId and the string id, and the response reads back to the
        // same JSON as the one written.
        const ChatMessage back = ChatMessage::fromJson(read, QDateTime::currentDateTime());
        QCOMPARE(back.serverId, std::optional<qint64>(42));
        QCOMPARE(back.id, QStringLiteral("42"));
        QCOMPARE(back.sessionId, std::optional<qint64>(8));
        QVERIFY(back.isAssistant());
        QVERIFY(back.response);
        QCOMPARE(back.response->toJson(), response.toJson());
        // A dosage of 1.5 is expected to print as 1.5g.
        QCOMPARE(back.response->supportedHerbs.first().dosageLabel(), QStringLiteral("1.5g"));

        // Without a payload an assistant message keeps its type and text; unknown types chat.
        const ChatMessage bare = ChatMessage::fromJson(
            QJsonObject{{QStringLiteral("client_id"), QStringLiteral("local-assistant-1-1")},
                        {QStringLiteral("role"), QStringLiteral("assistant")},
                        {QStringLiteral("text"), QStringLiteral("旧回答")},
                        {QStringLiteral("response_type"), QStringLiteral("somethingNew")}},
            QDateTime::currentDateTime());
        // With no server id, the string id comes from client_id.
        QCOMPARE(bare.id, QStringLiteral("local-assistant-1-1"));
        QCOMPARE(bare.response->type, AssistantResponse::Type::ChatAnswer);
        QCOMPARE(bare.response->replyText, QStringLiteral("旧回答"));
    }
};

// Runs the slots without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestAssistantAgent)
#include "tst_assistant_agent.moc"
