#include "workbench/constitution_records.h"

#include "core/coerce.h"
#include "core/formats.h"

namespace hc {

namespace {

// A member by its service name, or by its camel-case form.
QJsonValue member(const QJsonObject& record, const QString& snake) {
    const QJsonValue value = record.value(snake);
    if (isPresent(value))
        return value;
    QString camel;
    bool upper = false;
    for (const QChar c : snake) {
        if (c == u'_') {
            upper = true;
            continue;
        }
        camel.append(upper ? c.toUpper() : c);
        upper = false;
    }
    return record.value(camel);
}

QStringList trimmedTexts(const QJsonValue& value) {
    QStringList texts;
    for (const QJsonValue& item : asList(value)) {
        const QString text = toText(item).trimmed();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

ConstitutionType typeFrom(const QJsonObject& record) {
    return {toText(member(record, QStringLiteral("type"))),
            toInt(member(record, QStringLiteral("confidence"))),
            toText(member(record, QStringLiteral("description")))};
}

} // namespace

ConstitutionQuestion ConstitutionQuestion::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    ConstitutionQuestion question;
    question.questionNumber = toInt(member(record, QStringLiteral("question_number")));
    question.category = toText(member(record, QStringLiteral("category")));
    question.question = toText(member(record, QStringLiteral("question")));
    for (const QJsonValue& item : asList(member(record, QStringLiteral("options")))) {
        const QJsonObject option = asRecord(item);
        question.options.append({toText(option.value(u"key")), toText(option.value(u"text")),
                                 toText(option.value(u"detail"))});
    }
    question.isComplete = member(record, QStringLiteral("is_complete")) == QJsonValue(true);
    return question;
}

std::optional<ConstitutionQuestion> ConstitutionQuestion::carriedBy(const QJsonObject& data) {
    const QJsonValue question = data.value(u"question");
    if (!question.isObject())
        return std::nullopt;
    return fromJson(question);
}

QList<ConstitutionOption> ConstitutionQuestion::shownOptions() const {
    return options.isEmpty() ? defaultConstitutionOptions(question) : options;
}

QList<ConstitutionOption> defaultConstitutionOptions(const QString& question) {
    if (question.contains(u'睡') || question.contains(u'眠'))
        return {
            {QStringLiteral("A"), QStringLiteral("睡眠较好"), QStringLiteral("入睡和醒后精神尚可")},
            {QStringLiteral("B"), QStringLiteral("入睡困难"), QStringLiteral("上床后较久才能入睡")},
            {QStringLiteral("C"), QStringLiteral("多梦易醒"), QStringLiteral("梦多、睡眠浅")},
            {QStringLiteral("D"), QStringLiteral("早醒乏力"),
             QStringLiteral("醒得早或醒后不解乏")}};
    return {
        {QStringLiteral("A"), QStringLiteral("基本正常"), QStringLiteral("暂无明显异常")},
        {QStringLiteral("B"), QStringLiteral("轻微异常"), QStringLiteral("偶尔出现")},
        {QStringLiteral("C"), QStringLiteral("明显异常"), QStringLiteral("经常出现或影响较明显")},
        {QStringLiteral("D"), QStringLiteral("不确定"), QStringLiteral("当前信息不足")}};
}

ConstitutionAnswer ConstitutionAnswer::chosen(const ConstitutionQuestion& question,
                                              const ConstitutionOption& option) {
    return {question.questionNumber,
            question.question,
            question.category,
            option.key,
            option.text,
            std::nullopt};
}

ConstitutionAnswer ConstitutionAnswer::supplement(const ConstitutionQuestion& question,
                                                  const QString& text) {
    return {question.questionNumber,
            question.question,
            question.category,
            QStringLiteral("OTHER"),
            text,
            text};
}

QJsonObject ConstitutionAnswer::toJson() const {
    return {{QStringLiteral("question_number"), questionNumber},
            {QStringLiteral("selected_key"), selectedKey},
            {QStringLiteral("selected_text"), selectedText},
            {QStringLiteral("custom_input"), customInput.value_or(QString())}};
}

ConstitutionReport ConstitutionReport::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    ConstitutionReport report;
    report.primaryConstitution =
        typeFrom(asRecord(member(record, QStringLiteral("primary_constitution"))));
    const QJsonValue secondary = member(record, QStringLiteral("secondary_constitution"));
    if (secondary.isObject())
        report.secondaryConstitution = typeFrom(secondary.toObject());
    report.symptomAnalysis = toText(member(record, QStringLiteral("symptom_analysis")));
    report.tcmPattern = toText(member(record, QStringLiteral("tcm_pattern")));
    const QJsonObject advice = asRecord(member(record, QStringLiteral("recommendations")));
    report.recommendations = {
        trimmedTexts(advice.value(u"diet")), trimmedTexts(advice.value(u"lifestyle")),
        trimmedTexts(advice.value(u"exercise")), trimmedTexts(advice.value(u"formulas")),
        trimmedTexts(advice.value(u"acupoints"))};
    report.precautions = toText(member(record, QStringLiteral("precautions")));
    return report;
}

QList<HeadedList> recommendationSections(const ConstitutionRecommendations& recommendations) {
    const QList<HeadedList> all{{QStringLiteral("饮食调理"), recommendations.diet},
                                {QStringLiteral("起居调摄"), recommendations.lifestyle},
                                {QStringLiteral("运动建议"), recommendations.exercise},
                                {QStringLiteral("推荐方剂"), recommendations.formulas},
                                {QStringLiteral("常用穴位"), recommendations.acupoints}};
    QList<HeadedList> shown;
    for (const HeadedList& section : all)
        if (!section.items.isEmpty())
            shown.append(section);
    return shown;
}

ConstitutionSessionSummary ConstitutionSessionSummary::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    ConstitutionSessionSummary summary;
    summary.id = toInt(record.value(u"id"));
    summary.patientName = toName(member(record, QStringLiteral("patient_name")));
    summary.initialSymptoms = toText(member(record, QStringLiteral("initial_symptoms")));
    summary.status = toInt(record.value(u"status"));
    summary.primaryType = toText(member(record, QStringLiteral("primary_type")));
    summary.updatedAt = parseDateTime(member(record, QStringLiteral("updated_at")));
    summary.completedAt = parseDateTime(member(record, QStringLiteral("completed_at")));
    return summary;
}

QString ConstitutionSessionSummary::line() const {
    const QString first = primaryType.isEmpty() ? constitutionStatusLabel(status) : primaryType;
    return first + QStringLiteral(" · ") + formatDateTime(time());
}

QString constitutionStatusLabel(qint64 status) {
    switch (status) {
    case 0:
        return QStringLiteral("进行中");
    case 1:
        return QStringLiteral("已完成");
    case 2:
        return QStringLiteral("已中断");
    default:
        return QStringLiteral("未知");
    }
}

ConstitutionSessionDetail ConstitutionSessionDetail::fromJson(const QJsonObject& data) {
    ConstitutionSessionDetail detail;
    const QJsonValue session = data.value(u"session");
    detail.session = ConstitutionSessionSummary::fromJson(session.isObject() ? session : data);
    for (const QJsonValue& item : asList(data.value(u"records"))) {
        const QJsonObject record = asRecord(item);
        const QString custom = toText(member(record, QStringLiteral("custom_input")));
        detail.records.append({toInt(member(record, QStringLiteral("question_number"))),
                               toText(record.value(u"category")), toText(record.value(u"question")),
                               custom.trimmed().isEmpty()
                                   ? toText(member(record, QStringLiteral("selected_text")))
                                   : custom});
    }
    if (data.value(u"report").isObject())
        detail.report = ConstitutionReport::fromJson(data.value(u"report"));
    return detail;
}

} // namespace hc
