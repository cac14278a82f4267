#include "core/coerce.h"
#include "demo/assistant_answers.h"
#include "demo/demo_backend.h"
#include "demo/demo_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace hc::demo {

namespace {

QJsonObject herb(const char* name, const QJsonValue& dosage, const QJsonValue& unit,
                 const QJsonValue& note = QJsonValue::Null) {
    return {{QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("dosage"), dosage},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("note"), note}};
}

// A photographed prescription as the model reads it. It carries what the review has to cope with:
// a dosage written as text, amounts in 两 and in kilograms, one herb without a unit and one herb
// (桔梗) that the demo catalogue does not hold.
QJsonObject recognisedPrescription() {
    const QJsonValue grams = QStringLiteral("g");
    return {{QStringLiteral("patient_name"), QStringLiteral("王秀兰")},
            {QStringLiteral("patient_phone"), QJsonValue::Null},
            {QStringLiteral("patient_age"), 46},
            {QStringLiteral("patient_gender"), QStringLiteral("女")},
            {QStringLiteral("symptoms"), QStringLiteral("倦怠乏力，食少便溏，面色萎黄")},
            {QStringLiteral("syndrome"), QStringLiteral("脾胃气虚")},
            {QStringLiteral("medicines"),
             QJsonArray{herb("党参", 15, grams), herb("白术", QStringLiteral("12"), grams),
                        herb("茯苓", 15, QJsonValue::Null), herb("甘草", 6, grams),
                        herb("陈皮", 9, grams), herb("黄芪", 0.03, QStringLiteral("kg")),
                        herb("当归", 1, QStringLiteral("两")),
                        herb("桔梗", 6, grams, QStringLiteral("后下"))}},
            {QStringLiteral("doses"), 7},
            {QStringLiteral("medical_advice"), QStringLiteral("水煎服，每日一剂，早晚分服")}};
}

QJsonObject chatAnswer(const QString& content) {
    return {
        {QStringLiteral("id"), QStringLiteral("demo-chat")},
        {QStringLiteral("object"), QStringLiteral("chat.completion")},
        {QStringLiteral("choices"),
         QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                {QStringLiteral("message"),
                                 QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                             {QStringLiteral("content"), content}}},
                                {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}}};
}

DemoReply ocrChat(DemoCall& call) {
    const QJsonObject body = asRecord(call.body);
    if (!toText(body.value(u"image_base64")).trimmed().isEmpty()) {
        const QString content = QString::fromUtf8(
            QJsonDocument(recognisedPrescription()).toJson(QJsonDocument::Compact));
        return DemoReply::rawBody(chatAnswer(content));
    }
    // Chat without a picture belongs to the assistant.
    if (call.switches.aiUnconfigured)
        return DemoReply::error(503, QStringLiteral("AI 服务尚未配置"));
    return DemoReply::rawBody(chatAnswer(assistantModelAnswer(body)));
}

} // namespace

void registerOcrRoutes(DemoRoutes& routes) {
    routes.add("POST", QStringLiteral("/ocr-proxy/chat"), ocrChat);
}

} // namespace hc::demo
