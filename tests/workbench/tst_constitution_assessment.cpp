#include "app/app_context.h"
#include "core/feedback.h"
#include "core/storage_keys.h"
#include "support/test_context.h"
#include "workbench/constitution_assessment.h"
#include "workbench/constitution_history.h"
#include "workbench/constitution_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

const QString sessions = QStringLiteral("/constitution/sessions");
const QString answerPath = QStringLiteral("/constitution/sessions/41/answer");
const QString analyzePath = QStringLiteral("/constitution/sessions/41/analyze");

QJsonObject question(int number, bool complete = false) {
    return {{QStringLiteral("question_number"), number},
            {QStringLiteral("category"), QStringLiteral("寒热")},
            {QStringLiteral("question"), QStringLiteral("平时怕冷吗？")},
            {QStringLiteral("options"),
             QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("A")},
                                    {QStringLiteral("text"), QStringLiteral("怕冷")}}}},
            {QStringLiteral("is_complete"), complete}};
}

QJsonObject report() {
    return {{QStringLiteral("report"),
             QJsonObject{{QStringLiteral("primary_constitution"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("阳虚质")},
                                      {QStringLiteral("confidence"), 4}}}}}};
}

struct Assessment {
    TestContext ctx;
    ConstitutionService service{ctx.app().service()};
    Feedback feedback;
    QObject host;
    ConstitutionAssessment assessment{service, feedback};
    QStringList notices;

    Assessment() {
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        feedback.attachHost(&host);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice.text); });
        ctx.transport().on(
            "POST", sessions,
            FakeTransport::envelope(QJsonObject{{QStringLiteral("session_id"), 41},
                                                {QStringLiteral("question"), question(1)}}));
    }
    void startAssessment() {
        QCoro::waitFor(
            assessment.start(QStringLiteral("近两月失眠多梦"), QStringLiteral(" 王某 ")));
        QCOMPARE(assessment.stage(), AssessmentStage::Questioning);
    }
    void choose() {
        QCoro::waitFor(assessment.choose(assessment.question()->shownOptions().first()));
    }
    int count(const QString& path) { return ctx.transport().count("POST", path); }
};

} // namespace

class TstConstitutionAssessment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void symptomsNeedFiveCharacters_data() {
        QTest::addColumn<QString>("symptoms");
        QTest::addColumn<bool>("started");
        QTest::newRow("four characters") << QStringLiteral("失眠多梦") << false;
        QTest::newRow("four between spaces") << QStringLiteral("  失眠多梦 \n") << false;
        QTest::newRow("five characters") << QStringLiteral("失眠多梦烦") << true;
    }
    void symptomsNeedFiveCharacters() {
        QFETCH(QString, symptoms);
        QFETCH(bool, started);
        Assessment run;
        run.assessment.showInput();
        QCoro::waitFor(run.assessment.start(symptoms, QString()));
        QCOMPARE(run.count(sessions), started ? 1 : 0);
        QCOMPARE(run.assessment.stage(),
                 started ? AssessmentStage::Questioning : AssessmentStage::Input);
        QCOMPARE(run.notices, started ? QStringList()
                                      : QStringList{QStringLiteral("请至少输入5个字的症状描述")});
    }

    void startSendsTrimmedInput() {
        Assessment run;
        run.startAssessment();
        const QJsonObject body =
            QJsonDocument::fromJson(*run.ctx.transport().last("POST", sessions)->body).object();
        QCOMPARE(body.value(u"initial_symptoms").toString(), QStringLiteral("近两月失眠多梦"));
        QCOMPARE(body.value(u"patient_name").toString(), QStringLiteral("王某"));
        QCOMPARE(run.assessment.question()->questionNumber, 1);
        QVERIFY(!run.assessment.busy());
    }

    // The service never marks a question complete here: the 20th answer asks for the report.
    void twentiethAnswerForcesAnalysis() {
        Assessment run;
        run.ctx.transport().on(
            "POST", answerPath,
            FakeTransport::envelope(QJsonObject{{QStringLiteral("question"), question(2)}}));
        run.ctx.transport().on("POST", analyzePath, FakeTransport::envelope(report()));
        run.startAssessment();
        for (int i = 0; i < ConstitutionAssessment::maxAnswers - 1; ++i)
            run.choose();
        QCOMPARE(run.assessment.answers().size(), 19);
        QCOMPARE(run.count(analyzePath), 0);
        QCOMPARE(run.assessment.stage(), AssessmentStage::Questioning);

        run.choose();
        QCOMPARE(run.count(answerPath), 20);
        QCOMPARE(run.count(analyzePath), 1);
        QCOMPARE(run.assessment.stage(), AssessmentStage::Report);
        QCOMPARE(run.assessment.report()->primaryConstitution.type, QStringLiteral("阳虚质"));
    }

    // After a failed analysis the doctor answers again: the report is asked for once more, and
    // neither the count nor the service's answers grow.
    void answeringAfterFailedAnalysisKeepsTheCap() {
        Assessment run;
        run.ctx.transport().on(
            "POST", answerPath,
            FakeTransport::envelope(QJsonObject{{QStringLiteral("question"), question(2)}}));
        run.ctx.transport().on(
            "POST", analyzePath,
            FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("模型繁忙")));
        run.ctx.transport().on("POST", analyzePath, FakeTransport::envelope(report()));
        run.startAssessment();
        for (int i = 0; i < ConstitutionAssessment::maxAnswers; ++i)
            run.choose();
        QCOMPARE(run.assessment.stage(), AssessmentStage::Questioning);
        QCOMPARE(run.notices.last(), QStringLiteral("分析失败：模型繁忙"));
        QCOMPARE(run.assessment.answers().size(), 20);

        run.choose();
        QCOMPARE(run.assessment.answers().size(), 20);
        QCOMPARE(run.count(answerPath), 20);
        QCOMPARE(run.count(analyzePath), 2);
        QCOMPARE(run.assessment.stage(), AssessmentStage::Report);
    }

    void completeQuestionEndsEarlyAndRestartEmpties() {
        Assessment run;
        run.ctx.transport().on(
            "POST", answerPath,
            FakeTransport::envelope(QJsonObject{{QStringLiteral("question"), question(2, true)}}));
        run.ctx.transport().on("POST", analyzePath, FakeTransport::envelope(report()));
        run.startAssessment();
        run.choose();
        QCOMPARE(run.assessment.stage(), AssessmentStage::Report);

        int cleared = 0;
        QObject::connect(&run.assessment, &ConstitutionAssessment::inputCleared,
                         [&] { ++cleared; });
        run.assessment.restart();
        QCOMPARE(cleared, 1);
        QCOMPARE(run.assessment.stage(), AssessmentStage::Input);
        QVERIFY(!run.assessment.report() && !run.assessment.question());
        QVERIFY(run.assessment.answers().isEmpty());
    }

    void failedSubmissionCanBeGivenAgain() {
        Assessment run;
        run.ctx.transport().on("POST", answerPath,
                               FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("超时")));
        run.startAssessment();
        QCoro::waitFor(run.assessment.supplement(QStringLiteral("  夜间盗汗  ")));
        QVERIFY(run.assessment.answers().isEmpty());
        QCOMPARE(run.notices.last(), QStringLiteral("提交失败：超时"));
        QCOMPARE(run.assessment.question()->questionNumber, 1);
        const QJsonObject sent =
            QJsonDocument::fromJson(*run.ctx.transport().last("POST", answerPath)->body).object();
        QCOMPARE(sent.value(u"selected_key").toString(), QStringLiteral("OTHER"));
        QCOMPARE(sent.value(u"selected_text").toString(), QStringLiteral("夜间盗汗"));
        QCOMPARE(sent.value(u"custom_input").toString(), QStringLiteral("夜间盗汗"));
        QCOMPARE(sent.value(u"question_number").toInt(), 1);
    }

    // A reply without a question leaves none, so the card says "暂无问题，请重新开始体检。"
    // instead of showing "Q0" with the default options.
    void replyWithoutQuestionLeavesNone_data() {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QJsonValue>("question");
        QTest::newRow("created without") << true << QJsonValue();
        QTest::newRow("created with null") << true << QJsonValue(QJsonValue::Null);
        QTest::newRow("answered without") << false << QJsonValue();
        QTest::newRow("answered with text") << false << QJsonValue(QStringLiteral("下一题"));
    }
    void replyWithoutQuestionLeavesNone() {
        QFETCH(bool, atStart);
        QFETCH(QJsonValue, question);
        Assessment run;
        QJsonObject reply{{QStringLiteral("session_id"), 41}};
        if (!question.isUndefined())
            reply.insert(QStringLiteral("question"), question);
        if (atStart)
            run.ctx.transport().replace("POST", sessions, FakeTransport::envelope(reply));
        else
            run.ctx.transport().on("POST", answerPath, FakeTransport::envelope(reply));
        run.startAssessment();
        if (!atStart) {
            run.choose();
            QCOMPARE(run.assessment.answers().size(), 1);
            QCOMPARE(run.count(analyzePath), 0);
        }
        QVERIFY(!run.assessment.question());
        QCOMPARE(run.assessment.stage(), AssessmentStage::Questioning);
        QVERIFY(!run.assessment.busy());
    }

    void optionAnswerSendsEmptyCustomInput() {
        const ConstitutionAnswer answer =
            ConstitutionAnswer::chosen(ConstitutionQuestion::fromJson(question(3)),
                                       {QStringLiteral("B"), QStringLiteral("偶尔"), {}});
        const QJsonObject wire = answer.toJson();
        QCOMPARE(wire.value(u"selected_key").toString(), QStringLiteral("B"));
        QCOMPARE(wire.value(u"selected_text").toString(), QStringLiteral("偶尔"));
        QVERIFY(wire.value(u"custom_input").isString());
        QCOMPARE(wire.value(u"custom_input").toString(), QString());
    }

    void defaultOptionsFollowTheQuestion_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("sleep")
            << QJsonObject{{QStringLiteral("question"), QStringLiteral("近来睡得好吗？")}}
            << QStringList{QStringLiteral("睡眠较好"), QStringLiteral("入睡困难"),
                           QStringLiteral("多梦易醒"), QStringLiteral("早醒乏力")};
        QTest::newRow("camel-case, about 眠")
            << QJsonObject{{QStringLiteral("questionNumber"), 2},
                           {QStringLiteral("question"), QStringLiteral("失眠频率如何？")}}
            << QStringList{QStringLiteral("睡眠较好"), QStringLiteral("入睡困难"),
                           QStringLiteral("多梦易醒"), QStringLiteral("早醒乏力")};
        QTest::newRow("other") << QJsonObject{{QStringLiteral("question"),
                                               QStringLiteral("口干吗？")}}
                               << QStringList{QStringLiteral("基本正常"),
                                              QStringLiteral("轻微异常"),
                                              QStringLiteral("明显异常"), QStringLiteral("不确定")};
        QTest::newRow("own options kept") << question(1) << QStringList{QStringLiteral("怕冷")};
    }
    void defaultOptionsFollowTheQuestion() {
        QFETCH(QJsonObject, record);
        QFETCH(QStringList, texts);
        QStringList shown;
        for (const ConstitutionOption& option :
             ConstitutionQuestion::fromJson(record).shownOptions())
            shown.append(option.text);
        QCOMPARE(shown, texts);
    }

    void historyShowsStatusAndUnfinishedDetail() {
        TestContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        ConstitutionService service(ctx.app().service());
        Feedback feedback;
        ConstitutionHistory history(service, feedback);
        const QJsonObject unfinished{
            {QStringLiteral("id"), 3},
            {QStringLiteral("status"), 0},
            {QStringLiteral("primary_type"), QString()},
            {QStringLiteral("updated_at"), QStringLiteral("2026-12-10T09:30:00+08:00")},
            {QStringLiteral("completed_at"), QStringLiteral("")}};
        ctx.transport().on(
            "GET", sessions,
            FakeTransport::envelope(QJsonObject{{QStringLiteral("list"), QJsonArray{unfinished}},
                                                {QStringLiteral("total"), 1}}));
        ctx.transport().on(
            "GET", QStringLiteral("/constitution/sessions/3"),
            FakeTransport::envelope(QJsonObject{
                {QStringLiteral("session"), unfinished},
                {QStringLiteral("records"),
                 QJsonArray{QJsonObject{{QStringLiteral("question_number"), 1},
                                        {QStringLiteral("selected_text"), QStringLiteral("怕冷")},
                                        {QStringLiteral("custom_input"), QStringLiteral(" ")}}}}}));
        QCoro::waitFor(history.load());
        QCOMPARE(history.items().size(), 1);
        QCOMPARE(history.items().first().line(), QStringLiteral("进行中 · 2026-12-10 09:30"));
        QVERIFY(ctx.transport().last("GET", sessions)->url.contains(u"page_size=20"));
        QCoro::waitFor(history.openDetail(3));
        QVERIFY(history.detail());
        QVERIFY(!history.detail()->report);
        QCOMPARE(history.detail()->records.first().answerText, QStringLiteral("怕冷"));
    }
};

QTEST_GUILESS_MAIN(TstConstitutionAssessment)
#include "tst_constitution_assessment.moc"
