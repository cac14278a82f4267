/*
 * Runs the demo's constitution assessments in memory: creating one, answering its scripted
 * questions one at a time, finishing it into a report, and listing, reading or deleting stored
 * ones. DemoConstitution holds every assessment in a map keyed by id, together with the question
 * script. An assessment's asked field is the number of the only question it will accept next, and
 * its report, once set, marks it finished. Handlers find an assessment through assessmentOf,
 * advance it in answer, and close it in analyze or, for seeded samples, in addSample. The report
 * comes from reportFor, which picks one of two fixed reports from keywords in the symptoms and
 * answers.
 */
#include "core/clock.h"
#include "core/coerce.h"
#include "demo/demo_backend.h"
#include "demo/demo_routes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMap>

namespace hc::demo {

namespace {

// ISO text in UTC with one fixed format, so list() can compare the strings to order by time.
QString isoTime(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODate);
}

// One answer choice; detail may be empty.
QJsonObject option(const QString& key, const QString& text, const QString& detail) {
    return {{QStringLiteral("key"), key},
            {QStringLiteral("text"), text},
            {QStringLiteral("detail"), detail}};
}

// The questions the demo asks, in order. Some come without options, as the service's model
// sometimes answers; one of those is about sleep.
QList<QJsonObject> questionScript() {
    // Each call builds a fresh list; DemoConstitution keeps one copy in its script member.
    const auto question = [](const QString& category, const QString& text, QJsonArray options) {
        return QJsonObject{{QStringLiteral("category"), category},
                           {QStringLiteral("question"), text},
                           {QStringLiteral("options"), options}};
    };
    return {
        question(
            QStringLiteral("寒热"), QStringLiteral("平时是否怕冷，手脚容易发凉？"),
            {option(QStringLiteral("A"), QStringLiteral("不怕冷"), QStringLiteral("四季手足温暖")),
             option(QStringLiteral("B"), QStringLiteral("偶尔怕冷"),
                    QStringLiteral("天冷时手脚发凉")),
             option(QStringLiteral("C"), QStringLiteral("明显怕冷"),
                    QStringLiteral("比旁人穿得多")),
             option(QStringLiteral("D"), QStringLiteral("反而怕热"),
                    QStringLiteral("手足心发热"))}),
        question(QStringLiteral("睡眠"), QStringLiteral("近一个月的睡眠情况如何？"), {}),
        question(QStringLiteral("汗出"), QStringLiteral("是否稍一活动就容易出汗？"), {}),
        question(
            QStringLiteral("口渴"), QStringLiteral("口干咽燥的情况如何？"),
            {option(QStringLiteral("A"), QStringLiteral("很少口干"), QString()),
             option(QStringLiteral("B"), QStringLiteral("口干想喝水"), QStringLiteral("喜冷饮")),
             option(QStringLiteral("C"), QStringLiteral("口干不欲饮"), QStringLiteral("喝水不多")),
             option(QStringLiteral("D"), QStringLiteral("夜间咽干"), QStringLiteral("晨起明显"))}),
        question(
            QStringLiteral("二便"), QStringLiteral("大便情况如何？"),
            {option(QStringLiteral("A"), QStringLiteral("基本正常"),
                    QStringLiteral("每日一次，成形")),
             option(QStringLiteral("B"), QStringLiteral("偏干"), QStringLiteral("两三日一行")),
             option(QStringLiteral("C"), QStringLiteral("偏稀"), QStringLiteral("进食生冷后明显")),
             option(QStringLiteral("D"), QStringLiteral("时干时稀"), QString())}),
        question(
            QStringLiteral("精神"), QStringLiteral("平时精力如何，是否容易疲乏？"),
            {option(QStringLiteral("A"), QStringLiteral("精力充沛"), QString()),
             option(QStringLiteral("B"), QStringLiteral("午后易乏"),
                    QStringLiteral("休息后可缓解")),
             option(QStringLiteral("C"), QStringLiteral("经常疲乏"), QStringLiteral("少气懒言")),
             option(QStringLiteral("D"), QStringLiteral("烦躁易怒"),
                    QStringLiteral("情绪波动大"))})};
}

// One constitution entry of a report; confidence is a small integer, and the secondary entry
// always uses 2.
QJsonObject typeOf(const QString& type, int confidence, const QString& description) {
    return {{QStringLiteral("type"), type},
            {QStringLiteral("confidence"), confidence},
            {QStringLiteral("description"), description}};
}

// A plain, general report; the dry-and-restless complaints lean to yin deficiency.
QJsonObject reportFor(const QString& symptoms, const QJsonArray& records) {
    // Counts answers whose selected text contains any of 热, 干, 梦 or 烦; each answer adds at most 1.
    int dryness = 0;
    for (const QJsonValue& record : records) {
        const QString answer = toText(asRecord(record).value(u"selected_text"));
        if (answer.contains(u"热") || answer.contains(u"干") || answer.contains(u"梦") ||
            answer.contains(u"烦"))
            ++dryness;
    }
    // Three such answers, or 口干, 心烦 or 盗汗 in the symptoms, choose the yin report. Otherwise the qi
    // report is returned.
    const bool yin = dryness >= 3 || symptoms.contains(u"口干") || symptoms.contains(u"心烦") ||
                     symptoms.contains(u"盗汗");
    // Confidence is 3 plus half the count, clamped to 3..5. The seeded 陈某 sample answers B each
    // time: 口干想喝水 and 偏干 count, so dryness is 2. Its symptoms hold none of the keywords, so it
    // gets the qi report with confidence 4.
    const int confidence = std::clamp(3 + dryness / 2, 3, 5);
    if (yin)
        return {
            {QStringLiteral("primary_constitution"),
             typeOf(QStringLiteral("阴虚质"), confidence,
                    QStringLiteral("体内阴液偏少，虚热内生，常见口燥咽干、手足心热、睡眠偏浅。"))},
            {QStringLiteral("secondary_constitution"),
             typeOf(QStringLiteral("气郁质"), 2,
                    QStringLiteral("情志不畅时症状加重，易烦躁或胸闷。"))},
            {QStringLiteral("symptom_analysis"),
             QStringLiteral("失眠多梦、口干心烦与大便偏干并见，多与阴液不足、虚热扰神有关；"
                            "情绪波动时加重，提示兼有气机郁滞。")},
            {QStringLiteral("tcm_pattern"), QStringLiteral("阴虚火旺，兼肝气郁结")},
            {QStringLiteral("recommendations"),
             QJsonObject{
                 {QStringLiteral("diet"),
                  QJsonArray{QStringLiteral("宜清淡滋润，可适量食用百合、银耳、梨"),
                             QStringLiteral("少食辛辣、煎炸与烈酒")}},
                 {QStringLiteral("lifestyle"),
                  QJsonArray{QStringLiteral("尽量在 23 点前入睡，避免熬夜"),
                             QStringLiteral("睡前减少使用手机等电子屏幕")}},
                 {QStringLiteral("exercise"),
                  QJsonArray{QStringLiteral("以太极拳、八段锦等舒缓运动为宜，避免大汗淋漓")}},
                 {QStringLiteral("formulas"),
                  QJsonArray{
                      QStringLiteral("可参考六味地黄丸、天王补心丹等方义，请结合四诊辨证选用")}},
                 {QStringLiteral("acupoints"),
                  QJsonArray{QStringLiteral("太溪"), QStringLiteral("三阴交"),
                             QStringLiteral("神门")}}}},
            {QStringLiteral("precautions"),
             QStringLiteral(
                 "本报告由问答信息推断，仅供参考；如症状持续或加重，请面诊进一步评估。")}};
    return {
        {QStringLiteral("primary_constitution"),
         typeOf(QStringLiteral("气虚质"), confidence,
                QStringLiteral("元气不足，常见疲乏少力、易出汗、易感冒。"))},
        {QStringLiteral("secondary_constitution"),
         typeOf(QStringLiteral("阳虚质"), 2, QStringLiteral("兼见畏寒怕冷、手足不温。"))},
        {QStringLiteral("symptom_analysis"),
         QStringLiteral("疲乏、动则汗出与怕冷并见，多与脾肺气虚、卫外不固有关。")},
        {QStringLiteral("tcm_pattern"), QStringLiteral("脾肺气虚")},
        {QStringLiteral("recommendations"),
         QJsonObject{
             {QStringLiteral("diet"),
              QJsonArray{QStringLiteral("宜温和易消化，可适量食用山药、小米、大枣"),
                         QStringLiteral("少食生冷寒凉")}},
             {QStringLiteral("lifestyle"), QJsonArray{QStringLiteral("注意保暖，避免过度劳累")}},
             {QStringLiteral("exercise"), QJsonArray{QStringLiteral("散步、八段锦等，循序渐进")}},
             {QStringLiteral("formulas"),
              QJsonArray{QStringLiteral("可参考四君子汤、玉屏风散等方义，请结合四诊辨证选用")}},
             {QStringLiteral("acupoints"),
              QJsonArray{QStringLiteral("足三里"), QStringLiteral("气海")}}}},
        {QStringLiteral("precautions"),
         QStringLiteral("本报告由问答信息推断，仅供参考；如症状持续或加重，请面诊进一步评估。")}};
}

// One assessment: its list-row fields, the answers in order, and the report once finished.
struct DemoAssessment {
    QJsonObject session; // the summary fields
    QJsonArray records;
    // Set only by finish; from then on answer refuses the assessment and analyze returns this same
    // report.
    std::optional<QJsonObject> report;
    int asked = 0; // the number of the question now open
};

// The assessments of the run, with three from earlier days (one left unfinished).
struct DemoConstitution {
    // Assessments keyed by id, which counts up from 1; the samples take ids 1 to 3.
    QMap<qint64, DemoAssessment> sessions;
    qint64 nextId = 1;
    // A default member initializer, so the script is ready before the constructor body runs
    // addSample.
    const QList<QJsonObject> script = questionScript();

    explicit DemoConstitution(const Clock& clock) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
        addSample(QStringLiteral("王某"), QStringLiteral("近两月失眠多梦，口干心烦，腰膝酸软"),
                  now.addDays(-2), true);
        addSample(QStringLiteral("陈某"), QStringLiteral("容易疲乏，稍动即汗，怕冷"),
                  now.addDays(-5), true);
        addSample(QString(), QStringLiteral("胃脘胀满，食后明显，大便时溏"), now.addDays(-1),
                  false);
    }

    // Answers option B of each question, or 基本正常 where there are no options. An unfinished sample
    // answers the first two questions and is left waiting on question 3.
    void addSample(const QString& patient, const QString& symptoms, const QDateTime& at,
                   bool finished) {
        const qint64 id = create(patient, symptoms, at);
        DemoAssessment& assessment = sessions[id];
        const int answered = finished ? int(script.size()) : 2;
        for (int i = 0; i < answered; ++i) {
            const QJsonObject asked = script.at(i);
            const QJsonArray options = asList(asked.value(u"options"));
            const QString text = options.isEmpty() ? QStringLiteral("基本正常")
                                                   : toText(asRecord(options.at(1)).value(u"text"));
            assessment.records.append(record(i + 1, asked, QStringLiteral("B"), text, QString()));
        }
        assessment.asked = answered + 1;
        // Finishing 60 seconds later overwrites this updated_at, so only the unfinished sample
        // keeps the +300 s value.
        assessment.session.insert(QStringLiteral("updated_at"), isoTime(at.addSecs(300)));
        if (finished)
            finish(assessment, at.addSecs(360));
    }

    // A new assessment starts unfinished (status 0), with no completion time and question 1 open.
    qint64 create(const QString& patient, const QString& symptoms, const QDateTime& at) {
        const qint64 id = nextId++;
        DemoAssessment assessment;
        assessment.session = {{QStringLiteral("id"), id},
                              {QStringLiteral("patient_name"), patient},
                              {QStringLiteral("initial_symptoms"), symptoms},
                              {QStringLiteral("status"), 0},
                              {QStringLiteral("primary_type"), QString()},
                              {QStringLiteral("created_at"), isoTime(at)},
                              {QStringLiteral("updated_at"), isoTime(at)},
                              {QStringLiteral("completed_at"), QJsonValue::Null}};
        assessment.asked = 1;
        sessions.insert(id, assessment);
        return id;
    }

    // Builds a stored answer. Category and question text come from the question object passed in,
    // not from the client.
    static QJsonObject record(int number, const QJsonObject& asked, const QString& key,
                              const QString& text, const QString& custom) {
        return {{QStringLiteral("question_number"), number},
                {QStringLiteral("category"), asked.value(u"category")},
                {QStringLiteral("question"), asked.value(u"question")},
                {QStringLiteral("selected_key"), key},
                {QStringLiteral("selected_text"), text},
                {QStringLiteral("custom_input"), custom}};
    }

    // Builds the report from the initial symptoms and answers so far. It then marks the assessment
    // finished and copies the primary type into the list row.
    static void finish(DemoAssessment& assessment, const QDateTime& at) {
        assessment.report =
            reportFor(toText(assessment.session.value(u"initial_symptoms")), assessment.records);
        assessment.session.insert(QStringLiteral("status"), 1);
        assessment.session.insert(
            QStringLiteral("primary_type"),
            asRecord(assessment.report->value(u"primary_constitution")).value(u"type"));
        assessment.session.insert(QStringLiteral("completed_at"), isoTime(at));
        assessment.session.insert(QStringLiteral("updated_at"), isoTime(at));
    }

    // The question with this number, or the closing mark once the script is done.
    QJsonObject question(int number) const {
        // Any number past the script, for example 7 for six questions, returns the closing mark.
        if (number > script.size())
            return {{QStringLiteral("question_number"), number},
                    {QStringLiteral("question"), QString()},
                    {QStringLiteral("options"), QJsonArray()},
                    {QStringLiteral("is_complete"), true}};
        QJsonObject asked = script.at(number - 1);
        asked.insert(QStringLiteral("question_number"), number);
        asked.insert(QStringLiteral("is_complete"), false);
        return asked;
    }
};

DemoConstitution& constitutionOf(DemoCall& call) {
    return call.state.area<DemoConstitution>();
}

// Returns a pointer into the map, so the map must not gain or lose entries while it is in use. A
// non-numeric id reads as 0 and finds nothing.
DemoAssessment* assessmentOf(DemoCall& call) {
    DemoConstitution& all = constitutionOf(call);
    const auto found = all.sessions.find(call.param(QStringLiteral("id")).toLongLong());
    return found == all.sessions.end() ? nullptr : &*found;
}

DemoReply list(DemoCall& call) {
    const DemoConstitution& all = constitutionOf(call);
    // The value_or default applies only to an absent parameter. A present but non-numeric
    // page_size reads as 0 and is clamped to 1, not 20.
    const qint64 page = std::max<qint64>(
        1, call.queryValue(QStringLiteral("page")).value_or(QStringLiteral("1")).toLongLong());
    const qint64 size = std::clamp<qint64>(
        call.queryValue(QStringLiteral("page_size")).value_or(QStringLiteral("20")).toLongLong(), 1,
        100);
    QList<QJsonObject> newestFirst;
    // Prepending turns the map's ascending id order into descending order. After the stable sort,
    // the higher id comes first among equal updated_at values.
    for (const DemoAssessment& assessment : all.sessions)
        newestFirst.prepend(assessment.session);
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const QJsonObject& a, const QJsonObject& b) {
                         return toText(a.value(u"updated_at")) > toText(b.value(u"updated_at"));
                     });
    // A page past the end, however far, finds nothing (and its number is never multiplied).
    const qint64 total = newestFirst.size();
    const qint64 first = page - 1 > total / size ? total : (page - 1) * size;
    QJsonArray items;
    for (qint64 i = first; i < std::min(total, first + size); ++i)
        items.append(newestFirst.at(i));
    // Unlike the chat session list, no total_pages is returned.
    return DemoReply::ok(QJsonObject{{QStringLiteral("items"), items},
                                     {QStringLiteral("total"), newestFirst.size()},
                                     {QStringLiteral("page"), page},
                                     {QStringLiteral("page_size"), size}});
}

DemoReply detail(DemoCall& call) {
    const DemoAssessment* assessment = assessmentOf(call);
    if (!assessment)
        return DemoReply::error(404, QStringLiteral("体检记录不存在"));
    // An unfinished assessment returns a null report alongside its answers so far.
    QJsonObject data{{QStringLiteral("session"), assessment->session},
                     {QStringLiteral("records"), assessment->records}};
    data.insert(QStringLiteral("report"),
                assessment->report ? QJsonValue(*assessment->report) : QJsonValue::Null);
    return DemoReply::ok(data);
}

DemoReply remove(DemoCall& call) {
    if (!constitutionOf(call).sessions.remove(call.param(QStringLiteral("id")).toLongLong()))
        return DemoReply::error(404, QStringLiteral("体检记录不存在"));
    return DemoReply::ok(QJsonValue::Null);
}

// The trimmed symptoms must not be empty. The patient name may be empty. The reply carries the new
// id together with question 1.
DemoReply create(DemoCall& call) {
    const QJsonObject body = asRecord(call.body);
    const QString symptoms = toText(body.value(u"initial_symptoms")).trimmed();
    if (symptoms.isEmpty())
        return DemoReply::error(400, QStringLiteral("请填写症状描述"));
    DemoConstitution& all = constitutionOf(call);
    const qint64 id =
        all.create(toText(body.value(u"patient_name")).trimmed(), symptoms, call.clock.now());
    return DemoReply::ok(QJsonObject{{QStringLiteral("session_id"), id},
                                     {QStringLiteral("question"), all.question(1)}});
}

DemoReply answer(DemoCall& call) {
    DemoAssessment* assessment = assessmentOf(call);
    if (!assessment)
        return DemoReply::error(404, QStringLiteral("体检记录不存在"));
    if (assessment->report)
        return DemoReply::error(400, QStringLiteral("该体检已完成"));
    const QJsonObject body = asRecord(call.body);
    const int number = static_cast<int>(toInt(body.value(u"question_number")));
    // Only the open question number is accepted, so a repeated or skipped number is rejected and
    // nothing is stored.
    if (number != assessment->asked)
        return DemoReply::error(400, QStringLiteral("问题序号不匹配，请重新开始体检"));
    const DemoConstitution& all = constitutionOf(call);
    assessment->records.append(DemoConstitution::record(
        number, all.question(number), toText(body.value(u"selected_key")),
        toText(body.value(u"selected_text")), toText(body.value(u"custom_input"))));
    // After the sixth answer asked becomes 7, and the reply is the closing mark with is_complete
    // true.
    ++assessment->asked;
    assessment->session.insert(QStringLiteral("updated_at"), isoTime(call.clock.now()));
    return DemoReply::ok(
        QJsonObject{{QStringLiteral("question"), all.question(assessment->asked)}});
}

// An assessment can be analysed after any number of answers, at least one. It is finished only on
// the first call, so later calls return the stored report unchanged.
DemoReply analyze(DemoCall& call) {
    DemoAssessment* assessment = assessmentOf(call);
    if (!assessment)
        return DemoReply::error(404, QStringLiteral("体检记录不存在"));
    if (assessment->records.isEmpty())
        return DemoReply::error(400, QStringLiteral("尚未回答任何问题"));
    if (!assessment->report)
        DemoConstitution::finish(*assessment, call.clock.now());
    return DemoReply::ok(QJsonObject{{QStringLiteral("report"), *assessment->report}});
}

} // namespace

// All six routes share the DemoConstitution area; routes with :id look the assessment up through
// the path id.
void registerConstitutionRoutes(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/constitution/sessions"), list);
    routes.add("GET", QStringLiteral("/constitution/sessions/:id"), detail);
    routes.add("DELETE", QStringLiteral("/constitution/sessions/:id"), remove);
    routes.add("POST", QStringLiteral("/constitution/sessions"), create);
    routes.add("POST", QStringLiteral("/constitution/sessions/:id/answer"), answer);
    routes.add("POST", QStringLiteral("/constitution/sessions/:id/analyze"), analyze);
}

} // namespace hc::demo
