/*
 * Produces canned replies in place of a language model for the assistant's chat-completion
 * requests. assistantModelAnswer reads the last user message and the requested response format. A
 * JSON request goes to formulaAnswer, which matches the question against a fixed formula table and
 * wraps the result as indented JSON in a fenced block with prose around it. Any other request goes
 * to consultationAnswer, which picks a fixed consultation text by keyword. No state is kept
 * between calls apart from the formula table, which is built once on first use.
 */
#include "demo/assistant_answers.h"

#include "core/coerce.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace hc::demo {

namespace {

// One herb line of a demo formula, with the dosage in grams; note stays empty unless a preparation
// is given.
struct DemoHerb {
    const char* name;
    double dosage;
    const char* note = "";
};

// A demo formula as the model would report it; aliases are only echoed in the answer and are never
// matched against the question.
struct DemoFormula {
    const char* name;
    QStringList aliases;
    int doses;
    const char* advice;
    QList<DemoHerb> herbs;
};

// Formulas chosen to show every outcome against the demo catalogue and templates: 四君子汤 equals
// its system template, 四物汤 differs from its template in one amount, 小柴胡汤 has no template,
// and 黄连阿胶汤 needs herbs the demo pharmacies do not hold.
const QList<DemoFormula>& formulas() {
    // A function-local static, so the table is built on the first call and shared by every later
    // answer.
    static const QList<DemoFormula> list{
        {"四君子汤",
         {QStringLiteral("四君子")},
         7,
         "水煎服，每日一剂，早晚温服。",
         {{"党参", 9}, {"白术", 9}, {"茯苓", 9}, {"甘草", 6}}},
        {"四物汤", {}, 7, "", {{"熟地黄", 12}, {"当归", 10}, {"白芍", 9}, {"川芎", 6}}},
        {"小柴胡汤",
         {QStringLiteral("三禁汤")},
         5,
         "水煎服，每日一剂，分两次温服。",
         {{"柴胡", 12},
          {"黄芩", 9},
          {"半夏", 9, "姜制"},
          {"党参", 9},
          {"甘草", 5},
          {"生姜", 9},
          {"大枣", 12}}},
        {"黄连阿胶汤",
         {},
         7,
         "睡前温服，忌辛辣。",
         {{"黄连", 6}, {"黄芩", 6}, {"白芍", 6}, {"阿胶", 9, "烊化"}, {"鸡子黄", 0}}},
    };
    return list;
}

// Walks the messages from the end so that the newest user turn wins; returns an empty string when
// no message has the role user.
QString lastUserText(const QJsonObject& request) {
    const QJsonArray messages = asList(request.value(u"messages"));
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject message = asRecord(messages.at(i));
        if (toText(message.value(u"role")) == u"user")
            return toText(message.value(u"content"));
    }
    return {};
}

// Picks the first table formula whose full name occurs anywhere in the question, in table order.
// An alias alone, such as 四君子 without 汤, finds nothing and yields the clarification answer.
QString formulaAnswer(const QString& question) {
    QJsonObject answer;
    for (const DemoFormula& formula : formulas()) {
        const QString name = QString::fromUtf8(formula.name);
        if (!question.contains(name))
            continue;
        QJsonArray herbs;
        for (const DemoHerb& herb : formula.herbs)
            herbs.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(herb.name)},
                                     {QStringLiteral("dosage"), herb.dosage},
                                     {QStringLiteral("unit"), QStringLiteral("g")},
                                     {QStringLiteral("note"), QString::fromUtf8(herb.note)}});
        // The clarification answer further down carries only intent, formula_name,
        // clarification_question and herbs, so readers must not assume doses, aliases or advice
        // are present.
        answer = {{QStringLiteral("intent"), QStringLiteral("prescription_agent")},
                  {QStringLiteral("formula_name"), name},
                  {QStringLiteral("formula_aliases"), QJsonArray::fromStringList(formula.aliases)},
                  {QStringLiteral("clarification_question"), QString()},
                  {QStringLiteral("doses"), formula.doses},
                  {QStringLiteral("medical_advice"), QString::fromUtf8(formula.advice)},
                  {QStringLiteral("herbs"), herbs}};
        break;
    }
    if (answer.isEmpty())
        answer = {
            {QStringLiteral("intent"), QStringLiteral("need_clarification")},
            {QStringLiteral("formula_name"), QString()},
            {QStringLiteral("clarification_question"),
             QStringLiteral("请告诉我完整的方名，例如“帮我开一个四君子汤”或“开个小柴胡汤”。")},
            {QStringLiteral("herbs"), QJsonArray()}};
    // Models like to fence their JSON and talk around it.
    return QStringLiteral("好的，结构化结果如下：\n```json\n") +
           QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented)) +
           QStringLiteral("```\n以上仅供参考。");
}

// Keywords are tried in a fixed order and the first hit wins, so a question mentioning both 失眠 and
// 咳嗽 gets the sleep answer.
QString consultationAnswer(const QString& question) {
    if (question.contains(QStringLiteral("失眠")))
        return QStringLiteral(
            "失眠多梦、心烦易怒，多从心、肝两脏辨证：\n\n"
            "1. "
            "肝郁化火：急躁易怒、口苦目赤、舌红苔黄、脉弦数。治以疏肝泻火，可参考龙胆泻肝汤加减。\n"
            "2. "
            "心火亢盛：心烦不寐、口舌生疮、小便短赤。治以清心泻火，可参考朱砂安神丸思路（注意朱砂慎"
            "用）。\n"
            "3. "
            "阴虚火旺：心烦少寐、手足心热、舌红少苔、脉细数。治以滋阴降火、交通心肾，可参考黄连阿胶"
            "汤。\n\n"
            "建议补充：入睡困难还是易醒、月经与情志情况、舌脉，以便进一步细化。");
    if (question.contains(QStringLiteral("脾胃")) || question.contains(QStringLiteral("纳差")))
        return QStringLiteral(
            "脾胃虚弱、纳差腹胀，首辨虚实夹杂：\n\n"
            "- 脾气虚为主：神疲乏力、便溏、舌淡齿痕，治以益气健脾，可选四君子汤、参苓白术散。\n"
            "- 兼气滞：腹胀明显、嗳气，加木香、砂仁，或用香砂六君子汤。\n"
            "- 兼食积：嗳腐吞酸，加焦三仙、鸡内金。\n\n"
            "调护上宜少食多餐、忌生冷油腻。");
    if (question.contains(QStringLiteral("咳嗽")))
        return QStringLiteral("咳嗽痰多、胸闷气短，多属痰湿蕴肺或痰热壅肺：\n\n"
                              "- 痰白量多易咳、苔白腻：燥湿化痰，二陈汤合三子养亲汤。\n"
                              "- 痰黄黏稠、舌红苔黄腻：清热化痰，清金化痰汤。\n"
                              "- 气短乏力明显者需兼顾肺脾气虚，可合六君子汤。\n\n"
                              "请补充病程、寒热、痰色与舌脉。");
    // The fallback echoes the trimmed question into the template through arg.
    return QStringLiteral("关于“%1”：\n\n"
                          "建议先明确主诉、病程、寒热虚实及舌脉，再确定治法与方药。"
                          "如需开方，可直接输入“帮我开一个四君子汤”。")
        .arg(question.trimmed());
}

} // namespace

// Only a response_format whose type is exactly json_object selects the structured formula answer.
QString assistantModelAnswer(const QJsonObject& request) {
    const QString question = lastUserText(request);
    const bool wantsJson =
        toText(asRecord(request.value(u"response_format")).value(u"type")) == u"json_object";
    return wantsJson ? formulaAnswer(question) : consultationAnswer(question);
}

} // namespace hc::demo
