#include "demo/template_samples.h"

#include "core/clock.h"
#include "demo/demo_doctor.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

namespace hc::demo {

namespace {

QString daysAgo(const Clock& clock, int days) {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMs())
        .addDays(-days)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

struct Herb {
    int id;
    const char* name;
    double quantity;
};

QJsonArray itemsOf(std::initializer_list<Herb> herbs) {
    QJsonArray items;
    int order = 0;
    for (const Herb& herb : herbs)
        items.append(QJsonObject{{QStringLiteral("herb_id"), herb.id},
                                 {QStringLiteral("herb_name"), QString::fromUtf8(herb.name)},
                                 {QStringLiteral("quantity"), herb.quantity},
                                 {QStringLiteral("dosage"), QString::number(herb.quantity, 'f', 2)},
                                 {QStringLiteral("unit"), QStringLiteral("g")},
                                 {QStringLiteral("usage"), QJsonValue::Null},
                                 {QStringLiteral("frequency"), QJsonValue::Null},
                                 {QStringLiteral("duration"), QJsonValue::Null},
                                 {QStringLiteral("note"), QJsonValue::Null},
                                 {QStringLiteral("sort_order"), ++order}});
    return items;
}

QJsonObject prescriptionTemplate(const Clock& clock, int id, const QString& title,
                                 const QString& description, int categoryId, bool isSystem,
                                 int useCount, const QJsonArray& items) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("name"), title},
            {QStringLiteral("category_id"), categoryId},
            {QStringLiteral("doctor_id"), isSystem ? QJsonValue::Null : QJsonValue(kDemoDoctorId)},
            {QStringLiteral("doctor_name"),
             isSystem ? QJsonValue::Null : QJsonValue(QStringLiteral("林清和"))},
            {QStringLiteral("description"), description},
            {QStringLiteral("dosage_form"), QStringLiteral("汤剂")},
            {QStringLiteral("is_system"), isSystem},
            {QStringLiteral("use_count"), useCount},
            {QStringLiteral("status"), 1},
            {QStringLiteral("created_at"), daysAgo(clock, 40 - id)},
            {QStringLiteral("updated_at"), daysAgo(clock, 10 - id)},
            {QStringLiteral("items"), items},
            {QStringLiteral("item_count"), items.size()}};
}

QJsonObject phrase(const Clock& clock, int id, const QString& title, const QString& text,
                   bool isSystem) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), text},
            {QStringLiteral("doctor_id"), isSystem ? QJsonValue::Null : QJsonValue(kDemoDoctorId)},
            {QStringLiteral("is_system"), isSystem},
            {QStringLiteral("use_count"), 12 - id},
            {QStringLiteral("status"), 1},
            {QStringLiteral("created_at"), daysAgo(clock, 30 - id)},
            {QStringLiteral("updated_at"), daysAgo(clock, 5)}};
}

} // namespace

QJsonArray samplePrescriptionTemplates(const Clock& clock) {
    return {
        prescriptionTemplate(
            clock, 1, QStringLiteral("四君子汤"),
            QStringLiteral("益气健脾。用于脾胃气虚，面色萎白，食少便溏。"), 1, true, 128,
            itemsOf({{101, "党参", 9}, {102, "白术", 9}, {103, "茯苓", 9}, {104, "甘草", 6}})),
        prescriptionTemplate(
            clock, 2, QStringLiteral("四物汤"),
            QStringLiteral("补血调血。用于营血虚滞，头晕目眩，月经不调。"), 2, true, 96,
            itemsOf({{108, "熟地黄", 12}, {105, "当归", 9}, {107, "白芍", 9}, {106, "川芎", 6}})),
        prescriptionTemplate(clock, 3, QStringLiteral("补中益气加减"),
                             QStringLiteral("个人常用：气虚乏力、久泻脱肛者随证加减。"), 1, false,
                             23,
                             itemsOf({{100, "黄芪", 15},
                                      {101, "党参", 10},
                                      {102, "白术", 10},
                                      {105, "当归", 6},
                                      {109, "陈皮", 6},
                                      {111, "柴胡", 6},
                                      {104, "甘草", 5}})),
    };
}

QJsonArray sampleSymptomTemplates(const Clock& clock) {
    return {
        phrase(clock, 1, QStringLiteral("脾胃气虚"),
               QStringLiteral("食少纳呆，脘腹胀满，大便溏薄，神疲乏力，舌淡苔白，脉缓弱。"), true),
        phrase(clock, 2, QStringLiteral("风寒感冒"),
               QStringLiteral("恶寒重，发热轻，无汗，头身疼痛，鼻塞流清涕，舌苔薄白，脉浮紧。"),
               true),
        phrase(clock, 3, QStringLiteral("失眠多梦"),
               QStringLiteral("入睡困难，多梦易醒，心悸健忘，神疲食少，舌淡苔薄，脉细弱。"), false),
    };
}

QJsonArray sampleAdviceTemplates(const Clock& clock) {
    return {
        phrase(clock, 1, QStringLiteral("常规汤剂医嘱"),
               QStringLiteral("每日一剂，水煎两次，早晚饭后温服。服药期间忌食生冷油腻。"), true),
        phrase(clock, 2, QStringLiteral("感冒期间"),
               QStringLiteral("多饮温水，注意休息，避风寒；如发热持续不退请及时就诊。"), true),
        phrase(clock, 3, QStringLiteral("调理脾胃"),
               QStringLiteral("饮食清淡，规律进餐，少食多餐；忌辛辣刺激及生冷瓜果。"), false),
    };
}

QJsonArray sampleTemplateCategories() {
    const QStringList names{QStringLiteral("中医内科"), QStringLiteral("中医妇科"),
                            QStringLiteral("中医儿科")};
    QJsonArray categories;
    for (int i = 0; i < names.size(); ++i)
        categories.append(QJsonObject{
            {QStringLiteral("id"), i + 1},
            {QStringLiteral("name"), names[i]},
            {QStringLiteral("description"), QString(names[i] + QStringLiteral("常用方"))},
            {QStringLiteral("sort_order"), i + 1},
            {QStringLiteral("status"), 1}});
    return categories;
}

} // namespace hc::demo
