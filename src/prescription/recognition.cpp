#include "prescription/recognition.h"

#include "core/coerce.h"
#include "core/request_layer.h"
#include "prescription/herb_matching.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace hc {

namespace {

const QString invalidFormat = QStringLiteral("处方信息提取服务返回格式无效");

QString extractionInstructions() {
    return QStringLiteral(
        "你是一名专业的中医处方信息提取助手，负责从OCR识别的中医处方中提取结构化信息。\n"
        "请只输出一个JSON对象，格式如下：\n"
        "{\n"
        "  \"patient_name\": \"患者姓名\",\n"
        "  \"patient_phone\": \"患者电话\",\n"
        "  \"patient_age\": 年龄数字,\n"
        "  \"patient_gender\": \"男\" 或 \"女\",\n"
        "  \"symptoms\": \"症状\",\n"
        "  \"syndrome\": \"诊断或证型\",\n"
        "  \"medicines\": [\n"
        "    {\"name\": \"药名\", \"dosage\": 原方书写的数字, \"unit\": \"原方书写的单位\", "
        "\"note\": \"特殊煎法，没有则为空\"}\n"
        "  ],\n"
        "  \"doses\": 剂数,\n"
        "  \"medical_advice\": \"医嘱\"\n"
        "}\n"
        "规则：\n"
        "1. 保留原方书写的用量和单位，不要换算；没有写单位时unit为null（程序会换算克、千克、毫克；"
        "两、钱、包等单位按原样返回，不要猜测其重量）。\n"
        "2. 无法识别的字段使用null。\n"
        "3. 药名按原方书写保留，不要纠正。\n"
        "4. 你了解常见药材别名，但仍输出原方书写的名称。\n"
        "5. 剂数常写作“X剂”“X付”或“X帖”；同一行给出每剂量和总量时（例如共七剂写作30g/210g），"
        "取每剂量，绝不取总量；原方没有写剂数时doses为null，不要根据用量推算。\n"
        "6. 只输出JSON，不要输出其他内容。\n"
        "7. 每味药都必须有药名和用量。\n"
        "8. 先煎、后下、包煎等煎法不是药名，应写入对应药材的note。");
}

QString requestText() {
    return QStringLiteral("请从以下中医处方文本中提取信息：\n\n---\n（处方内容见随附图片）\n---\n\n"
                          "请按照指定的JSON格式输出提取结果。");
}

QString trimmedText(const QJsonValue& value) {
    return value.isString() ? value.toString().trimmed() : QString();
}

QString numberText(double value) {
    return QString::number(value, 'g', 12);
}

std::optional<double> numberOnly(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// What the service said when it refused, else the general text.
QString refusalText(const RawReply& reply) {
    const QJsonObject body = reply.json ? asRecord(*reply.json) : QJsonObject();
    for (const char* key : {"message", "errorMsg"}) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString().trimmed();
    }
    return QStringLiteral("处方信息提取失败，请稍后重试");
}

} // namespace

RecognizedMedicine normalizeRecognizedHerb(const QJsonValue& herb) {
    const QJsonObject record = asRecord(herb);
    RecognizedMedicine row;
    row.name = toText(record.value(u"name"));
    row.unit = QStringLiteral("g");
    const QString note = trimmedText(record.value(u"note"));
    if (!note.isEmpty())
        row.note = note;
    const double written = toNumber(record.value(u"dosage"), 0);
    const QString unit = trimmedText(record.value(u"unit"));
    if (!(written > 0)) {
        row.dosage = 0;
        row.reason = QStringLiteral("原方未识别到用量") +
                     (unit.isEmpty() ? QString() : QStringLiteral("（单位：%1）").arg(unit)) +
                     QStringLiteral("，请核对每剂克数");
        return row;
    }
    const auto grams =
        convertDosage(written, unit.isEmpty() ? QStringLiteral("g") : unit, QStringLiteral("g"));
    if (!grams) {
        row.dosage = 0;
        row.reason = QStringLiteral("原方用量：%1%2，单位“%2”无法自动换算，请核对每剂克数")
                         .arg(numberText(written), unit);
        return row;
    }
    row.dosage = *grams;
    if (unit.isEmpty())
        row.reason = QStringLiteral("原方未注明单位，已按克填入，请核对");
    return row;
}

std::optional<QString> chatReplyContent(const QJsonValue& body) {
    const QJsonValue first = asList(asRecord(body).value(u"choices")).at(0);
    const QJsonValue content = asRecord(asRecord(first).value(u"message")).value(u"content");
    if (!content.isString() || content.toString().trimmed().isEmpty())
        return std::nullopt;
    return content.toString();
}

QString recognitionUnreachableText() {
    return QStringLiteral("网络请求失败");
}

Result<RecognitionResult> readRecognitionReply(const RawOutcome& outcome) {
    using R = Result<RecognitionResult>;
    // A time-out or a broken connection reads like every other request of the workstation.
    if (outcome.isTimeout())
        return R::fail(QStringLiteral("请求超时，请稍后重试"));
    if (!outcome.isReply())
        return R::fail(recognitionUnreachableText());
    const RawReply& reply = outcome.reply;
    if (reply.status != 200)
        return R::fail(refusalText(reply));
    if (!reply.json || !reply.json->isObject())
        return R::fail(invalidFormat);
    const auto content = chatReplyContent(*reply.json);
    if (!content)
        return R::fail(QStringLiteral("AI未返回任何内容"));
    const QJsonDocument parsed = QJsonDocument::fromJson(content->toUtf8());
    if (!parsed.isObject())
        return R::fail(invalidFormat);
    const QJsonObject answer = parsed.object();

    RecognitionResult result;
    result.patientInfo.name = toText(answer.value(u"patient_name"));
    result.patientInfo.phone = toText(answer.value(u"patient_phone"));
    result.patientInfo.age = numberOnly(answer.value(u"patient_age")).value_or(0);
    result.patientInfo.gender = toText(answer.value(u"patient_gender"));
    result.patientInfo.symptoms = toText(answer.value(u"symptoms"));
    result.patientInfo.syndrome = toText(answer.value(u"syndrome"));
    for (const QJsonValue& herb : asList(answer.value(u"medicines")))
        result.medicines.append(normalizeRecognizedHerb(herb));
    result.doses = numberOnly(answer.value(u"doses")).value_or(0);
    result.medicalAdvice = toText(answer.value(u"medical_advice"));
    return R::ok(result);
}

QJsonObject PrescriptionOcrService::requestBody(const QString& imageBase64) {
    const auto message = [](const char* role, const QString& content) {
        return QJsonObject{{QStringLiteral("role"), QLatin1String(role)},
                           {QStringLiteral("content"), content}};
    };
    return {{QStringLiteral("model"), QStringLiteral("qwen3.8-omni-flash")},
            {QStringLiteral("messages"), QJsonArray{message("system", extractionInstructions()),
                                                    message("user", requestText())}},
            {QStringLiteral("response_format"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}}},
            {QStringLiteral("temperature"), 0.1},
            {QStringLiteral("image_base64"), imageBase64}};
}

QCoro::Task<Result<RecognitionResult>>
PrescriptionOcrService::extractFromImage(QString imageBase64) {
    RequestOptions options;
    options.data = requestBody(imageBase64);
    options.authenticated = true;
    options.timeoutMs = timeoutMs;
    const RawOutcome outcome = co_await m_requests.requestRaw(
        QByteArrayLiteral("POST"), QStringLiteral("/ocr-proxy/chat"), std::move(options));
    co_return readRecognitionReply(outcome);
}

QCoro::Task<Result<RecognitionResult>>
PrescriptionOcrService::recognizePrescription(QString imageBase64, Progress progress) {
    if (progress)
        progress(QStringLiteral("正在识别并提取处方信息..."), 0.2);
    Result<RecognitionResult> result = co_await extractFromImage(std::move(imageBase64));
    if (result && progress)
        progress(QStringLiteral("处理完成"), 1);
    co_return result;
}

} // namespace hc
