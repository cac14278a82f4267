/*
 * Turns a user's request for a named formula into an assistant response. run sends a system
 * prompt, the prior context and the text to the model, then parses the answer with readAgentJson
 * and readAgentReply. It checks in order: intent and formula name, the herb list, a single
 * same-named template, a pharmacy id, and each herb's unique catalogue match with its dosage
 * converted to the catalogue unit. Any missing herb gives PrescriptionNotSupported; otherwise the
 * response is TemplateMatch or TemporaryPrescriptionReady and carries a draft from draftOf. Model,
 * parse and catalogue failures return a failed Result; the other early stops return a
 * clarification.
 */
#include "workbench/assistant_agent.h"

#include "core/coerce.h"
#include "prescription/herb_matcher.h"
#include "prescription/herb_matching.h"
#include "prescription/template_records.h"
#include "prescription/template_service.h"
#include "prescription/usage_lines.h"
#include "workbench/assistant_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

// Page size for each of the two template searches, system and non-system.
constexpr int templatesPerKind = 10;

// Finite numbers are truncated and strings are taken only when they are all digits after trimming;
// anything else stays 1. The result is clamped to 1–999: 2.7 gives 2, " 3 " gives 3, 0 gives 1,
// 5000 gives 999.
int readDoses(const QJsonValue& value) {
    double doses = 1;
    if (value.isDouble() && std::isfinite(value.toDouble())) {
        doses = std::trunc(value.toDouble());
    } else if (value.isString()) {
        static const QRegularExpression digits(QStringLiteral("^\\d+$"));
        const QString text = value.toString().trimmed();
        if (digits.match(text).hasMatch())
            doses = text.toDouble();
    }
    return static_cast<int>(std::clamp(doses, 1.0, 999.0));
}

bool sameAmount(double a, double b) {
    // The tolerance is relative to the larger magnitude, with a floor of 1: 10 and 10.000000001
    // differ by 1e-9, which is within 1e-8, so they count as the same.
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool carriesKey(const PrescriptionTemplate& tpl, const QString& key) {
    // An empty key never matches; otherwise either the title or the name may carry the key.
    return !key.isEmpty() && (herbNameKey(tpl.title) == key || herbNameKey(tpl.name) == key);
}

QStringList shownNames(const QList<AssistantHerb>& herbs, bool catalogueNames) {
    QStringList names;
    for (const AssistantHerb& herb : herbs)
        names.append(catalogueNames ? herb.shownName() : herb.name);
    return names;
}

QList<MedicineItem> asLines(const QList<AssistantHerb>& herbs) {
    QList<MedicineItem> lines;
    for (const AssistantHerb& herb : herbs) {
        MedicineItem line;
        // Herbs without a catalogue match get id 0.
        line.id = herb.matchedId.value_or(0);
        line.name = herb.shownName();
        line.dosage = herb.dosage;
        line.unit = herb.unit;
        line.price = herb.price;
        line.note = cleanNote(herb.note);
        lines.append(line);
    }
    return lines;
}

QJsonObject draftOf(const AgentReply& reply, const AgentPharmacy& pharmacy,
                    const QList<AssistantHerb>& supported,
                    const std::optional<PrescriptionTemplate>& matched) {
    // The model's advice comes first; the template's advice text is used only when that is empty
    // and a template was matched.
    QString advice = reply.medicalAdvice;
    if (advice.isEmpty() && matched && matched->adviceTemplate)
        advice = matched->adviceTemplate->description;
    QJsonArray items;
    for (const AssistantHerb& herb : supported)
        items.append(QJsonObject{{QStringLiteral("herb_id"), herb.matchedId.value_or(0)},
                                 {QStringLiteral("herb_name"), herb.shownName()},
                                 {QStringLiteral("quantity"), herb.dosage},
                                 {QStringLiteral("dosage"), herb.dosage},
                                 {QStringLiteral("price"), herb.price},
                                 {QStringLiteral("unit"), herb.unit},
                                 {QStringLiteral("note"), herb.note}});
    const QString form =
        matched && !matched->dosageForm.isEmpty() ? matched->dosageForm : QStringLiteral("汤剂");
    // The patient fields start blank with a default gender. The pharmacy fields become JSON null
    // when absent, and the herb notes are appended to the advice.
    return {{QStringLiteral("patient_name"), QString()},
            {QStringLiteral("patient_phone"), QString()},
            {QStringLiteral("symptoms"), QString()},
            {QStringLiteral("patient_age"), 0},
            {QStringLiteral("patient_gender"), QStringLiteral("男")},
            {QStringLiteral("syndrome"), reply.formulaName},
            {QStringLiteral("pharmacy_id"),
             pharmacy.id ? QJsonValue(*pharmacy.id) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("pharmacy_name"),
             pharmacy.name ? QJsonValue(*pharmacy.name) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("doses"), reply.doses},
            {QStringLiteral("prescription_notes"),
             QStringLiteral("AI智能开方：%1").arg(reply.formulaName)},
            {QStringLiteral("dosage_form"), form},
            {QStringLiteral("medical_advice"), appendHerbNotes(advice, asLines(supported))},
            {QStringLiteral("items"), items}};
}

AssistantResponse clarification(const QString& text) {
    return AssistantResponse::make(AssistantResponse::Type::NeedClarification, text);
}

} // namespace

// Strips an optional opening code fence (with or without "json"), a closing fence, and everything
// outside the first "{" and the last "}". For example, a fenced reply such as ```json {"a":1} ```
// becomes {"a":1}. With no braces, the whole text is parsed and usually fails.
Result<QJsonObject> readAgentJson(const QString& reply) {
    QString text = reply.trimmed();
    static const QRegularExpression openingFence(QStringLiteral("^```(?:json)?"),
                                                 QRegularExpression::CaseInsensitiveOption);
    text.remove(openingFence);
    if (text.endsWith(QStringLiteral("```")))
        text.chop(3);
    text = text.trimmed();
    const qsizetype open = text.indexOf(u'{');
    const qsizetype close = text.lastIndexOf(u'}');
    // The slice is taken only when a closing brace follows the opening one.
    if (open >= 0 && close > open)
        text = text.mid(open, close - open + 1);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return Result<QJsonObject>::fail(
            QStringLiteral("AI JSON 结果解析失败：%1").arg(error.errorString()));
    // Valid JSON that is not an object, such as an array, is rejected.
    if (!document.isObject())
        return Result<QJsonObject>::fail(QStringLiteral("AI JSON 结果解析失败"));
    return Result<QJsonObject>::ok(document.object());
}

AgentReply readAgentReply(const QJsonObject& answer) {
    AgentReply reply;
    // Entries that are not objects, or whose name is blank, are skipped. A missing dosage reads as
    // 0 and a blank unit becomes "g".
    for (const QJsonValue& entry : asList(answer.value(u"herbs"))) {
        if (!entry.isObject())
            continue;
        const QJsonObject record = entry.toObject();
        AssistantHerb herb;
        herb.name = toText(record.value(u"name")).trimmed();
        if (herb.name.isEmpty())
            continue;
        herb.dosage = toNumber(record.value(u"dosage"), 0);
        herb.unit = toText(record.value(u"unit")).trimmed();
        if (herb.unit.isEmpty())
            herb.unit = QStringLiteral("g");
        herb.note = toText(record.value(u"note")).trimmed();
        reply.herbs.append(herb);
    }
    // Only the exact intent string "prescription_agent" marks the reply as the agent's.
    reply.agent = toText(answer.value(u"intent")).trimmed() == u"prescription_agent";
    reply.formulaName = toText(answer.value(u"formula_name")).trimmed();
    reply.clarificationQuestion = toText(answer.value(u"clarification_question")).trimmed();
    reply.medicalAdvice = toText(answer.value(u"medical_advice")).trimmed();
    for (const QJsonValue& alias : asList(answer.value(u"formula_aliases"))) {
        const QString text = toText(alias).trimmed();
        if (!text.isEmpty())
            reply.formulaAliases.append(text);
    }
    // The doses value from the model is always brought into the range 1–999 by readDoses.
    reply.doses = readDoses(answer.value(u"doses"));
    return reply;
}

bool templateMatchesHerbs(const PrescriptionTemplate& tpl, const QList<AssistantHerb>& herbs) {
    // The counts must match. Each reply herb must then name exactly one template item by name key,
    // and its dosage, converted to that item's unit, must equal the item's quantity within
    // sameAmount.
    if (tpl.items.size() != herbs.size())
        return false;
    for (const AssistantHerb& herb : herbs) {
        const QString key = herbNameKey(herb.name);
        int same = 0;
        const TemplateItem* item = nullptr;
        for (const TemplateItem& candidate : tpl.items)
            if (!key.isEmpty() && herbNameKey(candidate.herb_name) == key) {
                ++same;
                item = &candidate;
            }
        if (same != 1)
            return false;
        const auto converted = convertDosage(herb.dosage, herb.unit, item->unit);
        // convertDosage gives no value when the units cannot be converted, which also fails the
        // match.
        if (!converted || !sameAmount(*converted, item->quantity))
            return false;
    }
    return true;
}

QCoro::Task<std::optional<PrescriptionTemplate>>
PrescribingAgent::sameNameTemplate(QString formulaName) {
    const QString key = herbNameKey(formulaName);
    QList<qint64> ids;
    // System templates are searched first, then the others, each by keyword with up to 10 results.
    // Only templates whose title or name key equals the formula's key are kept, and an id found in
    // both searches is kept once.
    for (const bool system : {true, false}) {
        TemplateFilter filter;
        filter.pageSize = templatesPerKind;
        filter.keyword = formulaName;
        filter.isSystem = system;
        const QList<PrescriptionTemplate> found =
            co_await m_templates.getPrescriptionTemplates(filter);
        for (const PrescriptionTemplate& tpl : found)
            if (carriesKey(tpl, key) && !ids.contains(tpl.id))
                ids.append(tpl.id);
    }
    // Two templates of that name: neither is taken as the formula's.
    if (ids.size() != 1)
        co_return std::nullopt;
    std::optional<PrescriptionTemplate> detail =
        co_await m_templates.getPrescriptionTemplateDetail(ids.first());
    // The detail is checked again, because it may be absent or may no longer carry the key.
    if (!detail || !carriesKey(*detail, key))
        co_return std::nullopt;
    co_return detail;
}

QCoro::Task<Result<AssistantResponse>> PrescribingAgent::run(QString text,
                                                             QList<ChatMessage> history,
                                                             QString summary,
                                                             AgentPharmacy pharmacy) {
    using R = Result<AssistantResponse>;
    QList<ModelMessage> messages{{QStringLiteral("system"), agentSystemPrompt()}};
    messages.append(contextMessages(history, summary));
    messages.append({QStringLiteral("user"), text});
    // A model failure passes its error straight through.
    const Result<QString> answer = co_await m_model.complete(messages, 0.1, true);
    if (!answer)
        co_return R::fail(answer.error());
    const Result<QJsonObject> json = readAgentJson(answer.value());
    if (!json)
        co_return R::fail(json.error());
    const AgentReply reply = readAgentReply(json.value());
    const QString& formula = reply.formulaName;

    // Without the agent intent or a formula name, the model's question becomes both the reply text
    // and the clarification field; otherwise a fixed example prompt is used.
    if (!reply.agent || formula.isEmpty()) {
        AssistantResponse response = clarification(
            reply.clarificationQuestion.isEmpty()
                ? QStringLiteral(
                      "我还不能准确识别你要开的方名，请再说完整一些，例如“帮我开一个黄连阿胶汤”。")
                : reply.clarificationQuestion);
        if (!reply.clarificationQuestion.isEmpty())
            response.clarificationQuestion = reply.clarificationQuestion;
        co_return R::ok(response);
    }
    // A formula name without herbs cannot be checked, so the user is asked to confirm the name.
    if (reply.herbs.isEmpty()) {
        AssistantResponse response = clarification(
            QStringLiteral("我识别到了方名“%"
                           "1”，但暂时不能可靠确认它的标准药材组成，请你确认一下方名后我再继续。")
                .arg(formula));
        response.formulaName = formula;
        co_return R::ok(response);
    }

    // The template is looked up before the pharmacy check, but the result is used only after every
    // herb is supported.
    const std::optional<PrescriptionTemplate> found = co_await sameNameTemplate(formula);
    const bool templateMatched = found && templateMatchesHerbs(*found, reply.herbs);

    // With no pharmacy, or a non-positive id, the unverified herbs are returned with the formula
    // for display.
    if (!pharmacy.id || *pharmacy.id <= 0) {
        AssistantResponse response = clarification(
            QStringLiteral(
                "我已经识别到方名“%1”并列出了药材，但当前没有可用药房，暂时无法校验是否支持开方。")
                .arg(formula));
        response.formulaName = formula;
        response.formulaAliases = reply.formulaAliases;
        response.herbs = reply.herbs;
        co_return R::ok(response);
    }

    QList<AssistantHerb> supported;
    QList<AssistantHerb> missing;
    // Herbs are searched one at a time, and one failed catalogue search fails the whole run. A
    // herb with no unique match, or a dosage that cannot be converted, goes to missing.
    for (const AssistantHerb& herb : reply.herbs) {
        const Outcome<QList<MedicineItem>> hits =
            co_await m_catalogue.searchExact(herbNameKey(herb.name), *pharmacy.id);
        if (!hits)
            co_return R::fail(hits.failure().message);
        const std::optional<MedicineItem> hit = findUniqueHerbMatch(herb.name, hits.value());
        const std::optional<double> converted =
            hit ? convertDosage(herb.dosage, herb.unit, hit->unit) : std::nullopt;
        if (!converted) {
            missing.append(herb);
            continue;
        }
        // The supported copy takes the catalogue's unit, converted dosage, name, id and price.
        AssistantHerb matched = herb;
        matched.supported = true;
        matched.dosage = *converted;
        matched.unit = hit->unit;
        matched.matchedName = hit->name;
        matched.matchedId = hit->id;
        matched.price = hit->price;
        supported.append(matched);
    }

    // The pharmacy name appears in full-width parentheses when known, and is omitted otherwise.
    const QString pharmacyNote = pharmacy.name && !pharmacy.name->isEmpty()
                                     ? QStringLiteral("（%1）").arg(*pharmacy.name)
                                     : QString();
    AssistantResponse response;
    response.formulaName = formula;
    response.formulaAliases = reply.formulaAliases;
    // Any missing herb stops the draft. The text lists missing herbs by the model's names and
    // matched ones by catalogue names, and herbs keeps every herb from the reply.
    if (!missing.isEmpty()) {
        response.type = AssistantResponse::Type::PrescriptionNotSupported;
        const QStringList matchedNames = shownNames(supported, true);
        response.replyText =
            QStringLiteral("已识别到“%1”，但当前药房%2未通过药名、用量或单位核对：%3。")
                .arg(formula, pharmacyNote, shownNames(missing, false).join(u'、')) +
            QStringLiteral("\n\n已匹配：%1\n\n")
                .arg(matchedNames.isEmpty() ? QStringLiteral("暂无匹配药材")
                                            : matchedNames.join(u'、')) +
            QStringLiteral("请更换药房、手动替换药材，或先维护药房药材库后再开方。");
        response.herbs = reply.herbs;
        response.supportedHerbs = supported;
        response.missingHerbs = missing;
        co_return R::ok(response);
    }

    // A template that passed templateMatchesHerbs gives TemplateMatch; otherwise the draft is
    // temporary.
    response.type = templateMatched ? AssistantResponse::Type::TemplateMatch
                                    : AssistantResponse::Type::TemporaryPrescriptionReady;
    QStringList lines;
    // A same-named template that differs in herbs or dosages is reported, and the recognised
    // content is kept.
    if (found && !templateMatched)
        lines << QStringLiteral("同名模板与本次药材或用量不一致，已保留本次识别内容。")
              << QString();
    lines << QStringLiteral("已识别到“%1”，当前药房%2支持全部药材。").arg(formula, pharmacyNote)
          << QString();
    for (const AssistantHerb& herb : supported) {
        const QString label = herb.dosageLabel();
        // Each line shows the model's herb name, followed by its dosage label when there is one.
        lines << QStringLiteral("- ") + herb.name + (label.isEmpty() ? QString() : u' ' + label);
    }
    lines << QString() << QStringLiteral("可生成临时处方草稿，请进入开方页后继续核对。");
    response.replyText = lines.join(u'\n');
    // Every herb is supported at this point, so herbs and supportedHerbs hold the same list.
    response.herbs = supported;
    response.supportedHerbs = supported;
    if (templateMatched) {
        AssistantTemplate info;
        info.id = found->id;
        info.title = found->title;
        info.name = found->name;
        info.isSystem = found->isSystem;
        // A matched template has as many items as supported herbs, so this count equals the
        // template's item count.
        info.itemCount = supported.size();
        if (!found->dosageForm.isEmpty())
            info.dosageForm = found->dosageForm;
        response.templateInfo = info;
    }
    // The template is passed only when it matched, so its advice and dosage form reach the draft
    // only in that case.
    response.prescriptionDraft =
        draftOf(reply, pharmacy, supported, templateMatched ? found : std::nullopt);
    co_return R::ok(response);
}

} // namespace hc
