#include "core/clock.h"
#include "core/coerce.h"
#include "core/formats.h"
#include "demo/demo_backend.h"
#include "demo/demo_pinyin.h"
#include "demo/demo_record_book.h"
#include "demo/demo_routes.h"
#include "demo/records_routes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace hc::demo {

namespace {

constexpr qint64 firstRecordPatientId = 1;
constexpr qint64 firstRegisteredPatientId = 101;

// Patients who came for a consultation and have no prescription in the records yet, so that
// the register has pages enough to scroll through.
struct RegisteredPatient {
    const char* name;
    const char* gender;
    int age;
    const char* syndrome;
    const char* symptoms;
};

const RegisteredPatient registered[] = {
    {"郑淑芬", "女", 58, "肝肾阴虚证", "腰膝酸软，头晕耳鸣"},
    {"马俊杰", "男", 36, "湿热下注证", "小便短赤，口苦"},
    {"朱玉兰", "女", 63, "气虚血瘀证", "神疲乏力，肢体麻木"},
    {"胡振华", "男", 49, "痰热壅肺证", "咳嗽痰黄，胸闷"},
    {"郭雅琴", "女", 31, "冲任不调证", "月经先后不定期"},
    {"何文斌", "男", 44, "胃阴不足证", "胃脘隐痛，口干"},
    {"高丽娟", "女", 55, "心肾不交证", "心烦失眠，腰酸"},
    {"林志远", "男", 27, "风热犯表证", "发热微恶风，咽痛"},
    {"罗秀梅", "女", 67, "脾肾阳虚证", "畏寒肢冷，便溏"},
    {"梁宏伟", "男", 52, "肝胃不和证", "胃脘胀痛，嗳气"},
    {"宋春燕", "女", 38, "血虚证", "面色无华，头晕眼花"},
    {"谢德明", "男", 71, "肾气不固证", "夜尿频多，腰膝无力"},
    {"韩晓红", "女", 24, "肝经郁热证", "烦躁易怒，口苦"},
    {"唐建平", "男", 59, "痰瘀互结证", "胸闷刺痛，痰多"},
    {"冯丽萍", "女", 46, "气阴两虚证", "气短乏力，口干"},
    {"于海涛", "男", 33, "寒湿困脾证", "脘腹痞闷，纳呆"},
    {"董晓燕", "女", 29, "气滞血瘀证", "经行腹痛，血块"},
    {"萧国栋", "男", 64, "阴阳两虚证", "畏寒又手足心热"},
    {"程美玲", "女", 50, "心血不足证", "心悸，多梦易醒"},
    {"曹永强", "男", 42, "湿阻中焦证", "身重困倦，腹胀"},
    {"袁丽君", "女", 35, "肺阴虚证", "干咳少痰，盗汗"},
    {"邓志明", "男", 57, "肝火上炎证", "目赤肿痛，头痛"},
    {"许秀兰", "女", 69, "阳虚水泛证", "下肢浮肿，尿少"},
    {"傅晓东", "男", 30, "胆郁痰扰证", "惊悸不宁，失眠"},
    {"沈玉珍", "女", 61, "脾虚湿盛证", "大便溏薄，浮肿"},
    {"曾宪文", "男", 47, "肺脾气虚证", "久咳气短，纳少"},
    {"彭丽丽", "女", 22, "风寒束表证", "恶寒，鼻塞流涕"},
    {"吕建华", "男", 66, "瘀阻脑络证", "头痛如刺，健忘"},
    {"苏雪梅", "女", 40, "肝血不足证", "视物模糊，爪甲不荣"},
    {"卢志刚", "男", 54, "胃火炽盛证", "牙龈肿痛，口臭"},
    {"蒋桂英", "女", 73, "心阳不振证", "心悸气短，畏寒"},
    {"蔡明辉", "男", 38, "肝胆湿热证", "胁痛口苦，身目黄"},
    {"贾晓玲", "女", 27, "脾不统血证", "月经量多，乏力"},
    {"丁卫东", "男", 61, "肾阴虚证", "五心烦热，腰酸"},
};

QString normalGender(const QString& gender) {
    const QString g = gender.trimmed().toLower();
    return g == u"女" || g == u"female" || g == u"2" ? QStringLiteral("女") : QStringLiteral("男");
}

QString dateText(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QDateTime createdAt(const QJsonValue& record) {
    return parseDateTime(record[QStringLiteral("created_at")]).value_or(QDateTime());
}

struct DemoPatient {
    QJsonObject row; // as the list sends it
    QDateTime firstVisit;
    QDateTime lastVisit;
    QJsonArray records; // newest first
};

// The created prescriptions first, then the samples; both newest first.
QJsonArray allRecords(DemoCall& call) {
    QJsonArray all = call.state.area<DemoRecordBook>().created;
    for (const QJsonValue& record : call.state.area<DemoRecordSamples>().records)
        all.append(record);
    return all;
}

QJsonObject patientRow(qint64 id, const QString& name, const QString& gender, qint64 age,
                       const QString& phone, const QString& syndrome, const QString& symptoms,
                       qint64 count, const QDateTime& lastVisit) {
    return QJsonObject{{QStringLiteral("id"), static_cast<double>(id)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("gender"), gender},
                       {QStringLiteral("age"), static_cast<double>(age)},
                       {QStringLiteral("phone"), phone},
                       {QStringLiteral("syndrome_name"), syndrome},
                       {QStringLiteral("symptoms"), symptoms},
                       {QStringLiteral("prescription_count"), static_cast<double>(count)},
                       {QStringLiteral("last_visit"), dateText(lastVisit)}};
}

// Everyone with a prescription in the records, by the newest visit, then the registered ones.
// Built on each call, so a prescription sent during the run adds its patient.
QList<DemoPatient> allPatients(DemoCall& call) {
    QList<DemoPatient> patients;
    QStringList names;
    for (const QJsonValue& record : allRecords(call)) {
        const QString name = toText(record[QStringLiteral("patient_name")]).trimmed();
        if (name.isEmpty())
            continue;
        qsizetype at = names.indexOf(name);
        if (at < 0) {
            names.append(name);
            patients.append(DemoPatient{{}, createdAt(record), createdAt(record), {}});
            at = patients.size() - 1;
        }
        DemoPatient& patient = patients[at];
        patient.records.append(record);
        patient.firstVisit = std::min(patient.firstVisit, createdAt(record));
        patient.lastVisit = std::max(patient.lastVisit, createdAt(record));
    }
    for (qsizetype i = 0; i < patients.size(); ++i) {
        DemoPatient& patient = patients[i];
        const QJsonValue newest = patient.records.first();
        patient.row = patientRow(firstRecordPatientId + i, names.at(i),
                                 normalGender(toText(newest[QStringLiteral("patient_gender")])),
                                 toInt(newest[QStringLiteral("patient_age")]),
                                 toText(newest[QStringLiteral("patient_phone")]),
                                 toText(newest[QStringLiteral("syndrome")]),
                                 toText(newest[QStringLiteral("symptoms")]), patient.records.size(),
                                 patient.lastVisit);
    }
    const QDateTime now = call.clock.now();
    for (qsizetype i = 0; i < qsizetype(std::size(registered)); ++i) {
        const RegisteredPatient& p = registered[i];
        const QDateTime last = now.addDays(-(3 + i * 5));
        const QString phone = QStringLiteral("186%1").arg(37100000 + i * 1307, 8, 10, QChar(u'0'));
        patients.append(DemoPatient{
            patientRow(firstRegisteredPatientId + i, QString::fromUtf8(p.name),
                       QString::fromUtf8(p.gender), p.age, phone, QString::fromUtf8(p.syndrome),
                       QString::fromUtf8(p.symptoms), 0, last),
            last.addDays(-30 - i),
            last,
            {}});
    }
    return patients;
}

std::optional<DemoPatient> findPatient(DemoCall& call) {
    const auto id = parseInteger(call.param(QStringLiteral("id")));
    if (!id)
        return std::nullopt;
    for (const DemoPatient& patient : allPatients(call)) {
        if (toInt(patient.row.value(u"id")) == *id)
            return patient;
    }
    return std::nullopt;
}

int queryNumber(const DemoCall& call, const QString& name, int fallback) {
    const auto number = parseInteger(call.queryValue(name).value_or(QString()));
    if (!number || *number < 1 || *number > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*number);
}

bool visitedWithin(const QDateTime& lastVisit, const QString& filter, const QDateTime& now) {
    const QDate today = now.date();
    const QDate visit = lastVisit.date();
    if (filter == u"本周")
        return visit >= today.addDays(1 - today.dayOfWeek());
    if (filter == u"本月")
        return visit >= QDate(today.year(), today.month(), 1);
    if (filter == u"三个月内")
        return visit >= today.addMonths(-3);
    return true;
}

bool matchesKeyword(const QJsonObject& row, const QString& keyword) {
    if (keyword.isEmpty() || pinyinFits(toText(row.value(u"name")), keyword))
        return true;
    for (const char* key : {"name", "phone", "syndrome_name", "symptoms"}) {
        if (toText(row.value(QLatin1String(key))).contains(keyword, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

DemoReply patientList(DemoCall& call) {
    const int page = queryNumber(call, QStringLiteral("page"), 1);
    const int pageSize = std::min(queryNumber(call, QStringLiteral("page_size"), 10), 100);
    const QString keyword =
        call.queryValue(QStringLiteral("keyword")).value_or(QString()).trimmed();
    const QString filter = call.queryValue(QStringLiteral("time_filter")).value_or(QString());
    const QDateTime now = call.clock.now();
    QJsonArray matching;
    for (const DemoPatient& patient : allPatients(call)) {
        if (matchesKeyword(patient.row, keyword) && visitedWithin(patient.lastVisit, filter, now))
            matching.append(patient.row);
    }
    QJsonArray list;
    const qint64 first = static_cast<qint64>(page - 1) * pageSize;
    for (qint64 i = first; i < matching.size() && i < first + pageSize; ++i)
        list.append(matching.at(i));
    return DemoReply::ok(QJsonObject{{QStringLiteral("list"), list},
                                     {QStringLiteral("total"), matching.size()},
                                     {QStringLiteral("page"), page},
                                     {QStringLiteral("page_size"), pageSize}});
}

DemoReply patientStatistics(DemoCall& call) {
    const QDateTime now = call.clock.now();
    const QList<DemoPatient> patients = allPatients(call);
    qint64 newThisMonth = 0;
    qint64 active = 0;
    for (const DemoPatient& patient : patients) {
        if (visitedWithin(patient.firstVisit, QStringLiteral("本月"), now))
            ++newThisMonth;
        if (visitedWithin(patient.lastVisit, QStringLiteral("三个月内"), now))
            ++active;
    }
    return DemoReply::ok(
        QJsonObject{{QStringLiteral("total"), static_cast<double>(patients.size())},
                    {QStringLiteral("new_this_month"), static_cast<double>(newThisMonth)},
                    {QStringLiteral("active_patients"), static_cast<double>(active)}});
}

DemoReply patientDetail(DemoCall& call) {
    const auto patient = findPatient(call);
    if (!patient)
        return DemoReply::error(404, QStringLiteral("患者不存在"));
    QJsonObject detail = patient->row;
    const QString syndrome = toText(detail.value(u"syndrome_name"));
    const QString symptoms = toText(detail.value(u"symptoms"));
    detail.insert(QStringLiteral("current_diagnosis"),
                  QJsonObject{{QStringLiteral("syndrome_name"), syndrome},
                              {QStringLiteral("syndrome_description"),
                               QStringLiteral("%1，%2。").arg(syndrome, symptoms)},
                              {QStringLiteral("symptoms"), symptoms},
                              {QStringLiteral("diagnosis_result"), syndrome}});
    detail.insert(
        QStringLiteral("statistics"),
        QJsonObject{{QStringLiteral("first_visit_display"), dateText(patient->firstVisit)},
                    {QStringLiteral("last_visit_display"), dateText(patient->lastVisit)}});
    return DemoReply::ok(detail);
}

QJsonObject historyEntry(const QJsonValue& record) {
    QJsonArray medicines;
    for (const QJsonValue& item : asList(record[QStringLiteral("items")]))
        medicines.append(QJsonObject{
            {QStringLiteral("name"), item[QStringLiteral("herb_name")]},
            {QStringLiteral("dosage"), QString(toText(item[QStringLiteral("quantity")]) +
                                               toText(item[QStringLiteral("unit")]))}});
    return QJsonObject{
        {QStringLiteral("id"), record[QStringLiteral("id")]},
        {QStringLiteral("prescription_no"), record[QStringLiteral("prescription_no")]},
        {QStringLiteral("date"), dateText(createdAt(record))},
        {QStringLiteral("diagnosis"), record[QStringLiteral("syndrome")]},
        {QStringLiteral("total_amount"), record[QStringLiteral("total_amount")]},
        {QStringLiteral("instructions"), record[QStringLiteral("medical_advice")]},
        {QStringLiteral("medicines"), medicines}};
}

DemoReply patientPrescriptions(DemoCall& call) {
    const auto patient = findPatient(call);
    if (!patient)
        return DemoReply::error(404, QStringLiteral("患者不存在"));
    const int page = queryNumber(call, QStringLiteral("page"), 1);
    const int pageSize = std::min(queryNumber(call, QStringLiteral("page_size"), 10), 100);
    QJsonArray entries;
    const qint64 first = static_cast<qint64>(page - 1) * pageSize;
    for (qint64 i = first; i < patient->records.size() && i < first + pageSize; ++i)
        entries.append(historyEntry(patient->records.at(i)));
    return DemoReply::ok(entries);
}

} // namespace

void registerPatientRoutes(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/patients"), patientList);
    routes.add("GET", QStringLiteral("/patients/statistics"), patientStatistics);
    routes.add("GET", QStringLiteral("/patients/:id"), patientDetail);
    routes.add("GET", QStringLiteral("/patients/:id/prescriptions"), patientPrescriptions);
    routes.addEmptyAnswer(QStringLiteral("/patients"),
                          QJsonObject{{QStringLiteral("list"), QJsonArray()},
                                      {QStringLiteral("total"), 0},
                                      {QStringLiteral("page"), 1},
                                      {QStringLiteral("page_size"), 20}});
}

} // namespace hc::demo
