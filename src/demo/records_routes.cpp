#include "demo/records_routes.h"

#include "core/clock.h"
#include "core/coerce.h"
#include "core/formats.h"
#include "demo/demo_backend.h"
#include "demo/demo_doctor.h"
#include "demo/demo_pinyin.h"
#include "demo/demo_prescription_samples.h"
#include "demo/demo_record_book.h"
#include "demo/demo_routes.h"
#include "prescription/dosage_form_catalogue.h"
#include "prescription/signature_drawing.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hc::demo {

namespace {

constexpr int sampleCount = 23;
constexpr qint64 firstSampleId = 5000;

struct SamplePatient {
    const char* name;
    const char* gender;
    int age;
    const char* phone;
    const char* syndrome;
    const char* symptoms;
};

const SamplePatient patients[] = {
    {"王秀英", "女", 52, "13903711201", "气血两虚证", "乏力，面色萎黄，心悸失眠"},
    {"李建国", "male", 61, "13803712202", "肝阳上亢证", "头晕目眩，急躁易怒"},
    {"张敏", "2", 34, "13703713203", "脾胃虚弱证", "食少便溏，脘腹胀满"},
    {"刘洋", "男", 45, "13603714204", "痰湿阻滞证", "胸闷痰多，肢体困重"},
    {"陈静", "female", 29, "13503715205", "肝郁气滞证", "胁肋胀痛，情志抑郁"},
    {"杨志强", "1", 57, "13403716206", "肾阳虚证", "腰膝酸软，畏寒肢冷"},
    {"赵丽华", "女", 48, "13303717207", "阴虚火旺证", "潮热盗汗，口干咽燥"},
    {"黄伟", "男", 39, "13203718208", "风寒束表证", "恶寒发热，头身疼痛"},
    {"周婷", "女", 26, "13103719209", "心脾两虚证", "心悸健忘，失眠多梦"},
    {"吴国平", "男", 66, "15903710210", "瘀血阻络证", "胸痛如刺，舌有瘀斑"},
    {"徐芳", "女", 41, "15803711211", "湿热蕴结证", "口苦黏腻，小便黄赤"},
    {"孙浩", "男", 33, "15703712212", "肺气虚证", "气短自汗，易感冒"},
};

// Every status, so that each label, tone and filter has something to show.
const int statuses[] = {1, 2, 5, 6, 9, 7, 3, 8, 4};

const char* statusTexts[] = {"",           "pending", "paid",      "已支付，待审方", "审方拒绝",
                             "processing", "shipped", "cancelled", "refunded",       "completed"};

const char* forms[] = {"decoction", "decoction", "paste", "raw", "decoction", "powder"};

// How a sample of the form is taken: only what is boiled is taken as a decoction.
QString sampleUsage(const QString& form) {
    if (form == u"paste")
        return QStringLiteral("温开水冲服");
    if (form == u"powder")
        return QStringLiteral("温水冲服");
    return QStringLiteral("水煎服");
}

// The doctor's signature on every sample: one stroke set, drawn once.
QString sampleSignature() {
    static const QString picture = [] {
        SignaturePoints points;
        for (int i = 0; i <= 24; ++i)
            points.append(QPointF(0.12 + 0.76 * i / 24.0, 0.55 + 0.18 * ((i % 6) - 3) / 3.0));
        points.append(std::nullopt);
        points.append(QPointF(0.30, 0.25));
        points.append(QPointF(0.34, 0.80));
        points.append(std::nullopt);
        return renderSignaturePng(points).value_or(QString());
    }();
    return picture;
}

// A photo of the decoction room as a data address, so that the demo needs no picture server.
QString decoctionPhoto(int variant) {
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 0, 480);
    wall.setColorAt(0, variant ? QColor(0xE8, 0xDF, 0xCF) : QColor(0xDD, 0xE6, 0xDA));
    wall.setColorAt(1, variant ? QColor(0xB9, 0xA2, 0x84) : QColor(0x9F, 0xB5, 0x9C));
    painter.fillRect(image.rect(), wall);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5A, 0x4A, 0x3C));
    painter.drawRect(0, 360, 640, 120);
    for (int pot = 0; pot < 3; ++pot) {
        const int x = 70 + pot * 180;
        painter.setBrush(QColor(0x8A, 0x5A, 0x36).darker(100 + pot * 12));
        painter.drawEllipse(QRect(x, 220, 140, 150));
        painter.setBrush(QColor(0x3E, 0x2A, 0x1C));
        painter.drawEllipse(QRect(x + 20, 212, 100, 28));
        painter.setBrush(QColor(255, 255, 255, 70));
        painter.drawEllipse(QRect(x + 40 + variant * 10, 120, 50, 80));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

const QString& decoctionPhotos() {
    static const QString photos = decoctionPhoto(0) + QStringLiteral("[|]") + decoctionPhoto(1);
    return photos;
}

QString isoUtc(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODate);
}

QString localText(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonArray sampleItems(int index) {
    QJsonArray items;
    const int count = 5 + index % 4;
    for (int k = 0; k < count; ++k)
        items.append(QJsonObject{{QStringLiteral("herb_id"), 100 + (index * 3 + k * 2) % 20},
                                 {QStringLiteral("quantity"), 6 + (index + k) % 4 * 3}});
    return items;
}

QJsonObject sampleRecord(const DemoPrescriptionData& catalogue, const QDateTime& now, int index) {
    const SamplePatient& patient = patients[index % std::size(patients)];
    const int status = statuses[index % std::size(statuses)];
    const qint64 id = firstSampleId + sampleCount - 1 - index;
    const QDateTime created = now.addSecs(-(index * 31 + 2) * 3600);
    const QString form = QString::fromLatin1(forms[index % std::size(forms)]);
    const int doses = 5 + index % 3 * 2;
    const int packagingId = index % 5 == 0 ? 1 : 0;
    const QJsonObject body{{QStringLiteral("items"), sampleItems(index)},
                           {QStringLiteral("doses"), doses},
                           {QStringLiteral("dosage_form"), form},
                           {QStringLiteral("delivery_packaging_id"), packagingId},
                           {QStringLiteral("delivery_packaging_version"), packagingId}};
    const QJsonObject price = priceDemoPrescription(catalogue, body);
    const auto pharmacy = catalogue.pharmacy(index % 4 == 3 ? 2 : 1);
    const QString number =
        QStringLiteral("RX%1%2").arg(created.toString(QStringLiteral("yyyyMMdd"))).arg(id);

    QJsonObject r{
        {QStringLiteral("id"), static_cast<double>(id)},
        {QStringLiteral("order_no"), number},
        {QStringLiteral("prescription_no"), number},
        {QStringLiteral("patient_name"), QString::fromUtf8(patient.name)},
        {QStringLiteral("patient_gender"), QString::fromUtf8(patient.gender)},
        {QStringLiteral("patient_age"), patient.age},
        {QStringLiteral("patient_phone"), QString::fromLatin1(patient.phone)},
        {QStringLiteral("symptoms"), QString::fromUtf8(patient.symptoms)},
        {QStringLiteral("syndrome"), QString::fromUtf8(patient.syndrome)},
        {QStringLiteral("doctor_name"), demoDoctorName()},
        {QStringLiteral("pharmacy_id"), pharmacy ? pharmacy->value(u"id") : QJsonValue(1)},
        {QStringLiteral("pharmacy_name"), pharmacy ? pharmacy->value(u"name") : QJsonValue()},
        {QStringLiteral("dosage_form"), dosageFormName(form)},
        {QStringLiteral("doses"), doses},
        {QStringLiteral("is_daijian"), form != u"raw"},
        {QStringLiteral("package_count"),
         form == u"decoction" ? QJsonValue(doses * 2) : QJsonValue()},
        {QStringLiteral("doctor_signature_image_url"), sampleSignature()},
        {QStringLiteral("delivery_packaging_id"), packagingId},
        {QStringLiteral("delivery_packaging_version"), packagingId},
        {QStringLiteral("delivery_packaging_name"),
         packagingId ? QStringLiteral("精品礼盒") : QStringLiteral("公司包装")},
        {QStringLiteral("delivery_packaging_fee"), price.value(u"delivery_packaging_fee")},
        {QStringLiteral("package_amount"), form == u"decoction" ? QJsonValue(200) : QJsonValue()},
        {QStringLiteral("processing_params"),
         QJsonObject{
             {QStringLiteral("dosage_form"), form},
             {QStringLiteral("手提袋"), index % 2 ? QStringLiteral("需要") : QJsonValue()}}},
        {QStringLiteral("decoction_method"), sampleUsage(form)},
        {QStringLiteral("usage_frequency"), QStringLiteral("每日两次")},
        {QStringLiteral("medical_advice"),
         QStringLiteral("服用方式：%1\n服用次数：每日两次\n忌生冷油腻，畅情志")
             .arg(sampleUsage(form))},
        {QStringLiteral("items"), price.value(u"items")},
        {QStringLiteral("medicine_total"), price.value(u"medicine_total")},
        {QStringLiteral("processing_fee"), price.value(u"processing_fee")},
        {QStringLiteral("shipping_fee"), price.value(u"shipping_fee")},
        {QStringLiteral("total_amount"), price.value(u"total_amount")},
        {QStringLiteral("final_amount"), price.value(u"final_amount")},
        {QStringLiteral("amount"), price.value(u"total_amount")},
        {QStringLiteral("receiver_name"), QString::fromUtf8(patient.name)},
        {QStringLiteral("receiver_phone"), QString::fromLatin1(patient.phone)},
        {QStringLiteral("receiver_province"), QStringLiteral("河南省")},
        {QStringLiteral("receiver_city"), QStringLiteral("郑州市")},
        {QStringLiteral("receiver_county"), QStringLiteral("金水区")},
        {QStringLiteral("detailed_address"), QStringLiteral("花园路 %1 号").arg(20 + index)},
        {QStringLiteral("receiver_address"),
         QStringLiteral("河南省郑州市金水区花园路 %1 号").arg(20 + index)},
        {QStringLiteral("status"), status},
        {QStringLiteral("status_text"), QString::fromUtf8(statusTexts[status])},
        {QStringLiteral("create_time"), localText(created)},
        {QStringLiteral("created_at"), localText(created)},
    };
    if (status >= 2 && status <= 6)
        r.insert(QStringLiteral("refund_deadline"), localText(created.addDays(7)));
    if (status == 2 && index % 2 == 1)
        r.insert(QStringLiteral("current_process_status"), QStringLiteral("制作中(接方)"));
    if (status == 5)
        r.insert(QStringLiteral("songling_status"), QStringLiteral("煎药"));
    if (status == 6 && index >= 12)
        r.insert(QStringLiteral("shipping_status"), 4); // signed for, not yet closed
    if (status == 9) {
        r.insert(QStringLiteral("delivered_at"), localText(created.addDays(3)));
        r.insert(QStringLiteral("completed_at"), localText(created.addDays(4)));
    }
    if (status == 8) {
        r.insert(QStringLiteral("refund_review_status"), 3);
    }
    if (status == 4) {
        r.insert(QStringLiteral("refund_review_status"), 4);
        r.insert(QStringLiteral("refund_review_remark"), QStringLiteral("资料不全"));
    }
    return r;
}

// The created prescriptions first, then the samples; both newest first.
QJsonArray allRecords(DemoState& state) {
    QJsonArray all = state.area<DemoRecordBook>().created;
    for (const QJsonValue& record : state.area<DemoRecordSamples>().records)
        all.append(record);
    return all;
}

QJsonArray allRecords(DemoCall& call) {
    return allRecords(call.state);
}

std::optional<QJsonObject> findRecord(DemoCall& call, const QString& reference) {
    return findDemoOrder(call.state, reference);
}

QDateTime createdAt(const QJsonObject& record) {
    return parseDateTime(record.value(u"created_at")).value_or(QDateTime());
}

int queryNumber(const DemoCall& call, const QString& name, int fallback) {
    const auto number = parseInteger(call.queryValue(name).value_or(QString()));
    if (!number || *number < 1 || *number > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*number);
}

bool fitsFilters(const QJsonObject& record, const QString& keyword, const QString& status) {
    if (!status.isEmpty() && toText(record.value(u"status")) != status)
        return false;
    return keyword.isEmpty() || toText(record.value(u"patient_name")).contains(keyword) ||
           pinyinFits(toText(record.value(u"patient_name")), keyword) ||
           toText(record.value(u"prescription_no")).contains(keyword, Qt::CaseInsensitive);
}

DemoReply recordList(DemoCall& call) {
    const int page = queryNumber(call, QStringLiteral("page"), 1);
    const int pageSize = std::min(queryNumber(call, QStringLiteral("page_size"), 10), 1000);
    const QString keyword =
        call.queryValue(QStringLiteral("keyword")).value_or(QString()).trimmed();
    const QString status = call.queryValue(QStringLiteral("status")).value_or(QString()).trimmed();
    QJsonArray matching;
    for (const QJsonValue& record : allRecords(call)) {
        if (fitsFilters(record.toObject(), keyword, status))
            matching.append(record);
    }
    QJsonArray items;
    const qint64 first = static_cast<qint64>(page - 1) * pageSize;
    for (qint64 i = first; i < matching.size() && i < first + pageSize; ++i)
        items.append(matching.at(i));
    return DemoReply::ok(QJsonObject{{QStringLiteral("items"), items},
                                     {QStringLiteral("total"), matching.size()},
                                     {QStringLiteral("page"), page},
                                     {QStringLiteral("page_size"), pageSize}});
}

DemoReply recordStatistics(DemoCall& call) {
    qint64 counts[10] = {};
    double totalAmount = 0;
    double monthlyAmount = 0;
    const QDate today = call.clock.now().date();
    for (const QJsonValue& record : allRecords(call)) {
        const qint64 status = toInt(record[QStringLiteral("status")]);
        if (status >= 1 && status <= 9)
            ++counts[status];
        if (status == 4 || status == 7 || status == 8)
            continue;
        const double amount = toNumber(record[QStringLiteral("total_amount")]);
        totalAmount += amount;
        const QDate created = createdAt(record.toObject()).date();
        if (created.year() == today.year() && created.month() == today.month())
            monthlyAmount += amount;
    }
    const auto round2 = [](double yuan) {
        return std::round(yuan * 100) / 100;
    };
    return DemoReply::ok(QJsonObject{
        {QStringLiteral("total"), static_cast<double>(allRecords(call).size())},
        {QStringLiteral("pending"), static_cast<double>(counts[1])},
        {QStringLiteral("paid"), static_cast<double>(counts[2] + counts[3])},
        {QStringLiteral("processing"), static_cast<double>(counts[5])},
        {QStringLiteral("shipped"), static_cast<double>(counts[6])},
        {QStringLiteral("completed"), static_cast<double>(counts[9])},
        {QStringLiteral("cancelled"), static_cast<double>(counts[4] + counts[7] + counts[8])},
        {QStringLiteral("total_amount"), round2(totalAmount)},
        {QStringLiteral("monthly_amount"), round2(monthlyAmount)}});
}

DemoReply recordDetail(DemoCall& call) {
    const auto record = findRecord(call, call.param(QStringLiteral("id")));
    if (!record)
        return DemoReply::error(404, QStringLiteral("订单不存在"));
    return DemoReply::ok(*record);
}

QJsonObject step(const QString& name, const QString& operatorName, const QDateTime& start,
                 bool done, const QJsonValue& images = QJsonValue()) {
    QJsonObject s{{QStringLiteral("step_name"), name},
                  {QStringLiteral("operator_name"), operatorName},
                  {QStringLiteral("operate_start_time"), isoUtc(start)},
                  {QStringLiteral("is_completed"), done}};
    if (done)
        s.insert(QStringLiteral("operate_end_time"), isoUtc(start.addSecs(40 * 60)));
    if (isPresent(images))
        s.insert(QStringLiteral("images"), images);
    return s;
}

DemoReply orderProcess(DemoCall& call) {
    const auto record = findRecord(call, call.param(QStringLiteral("id")));
    if (!record)
        return DemoReply::error(404, QStringLiteral("订单不存在"));
    const qint64 status = toInt(record->value(u"status"));
    const QDateTime created = createdAt(*record);
    // How far the order went: paid orders are received, made, packed and shipped in turn.
    const int reached = status == 2 || status == 3   ? 1
                        : status == 5                ? 3
                        : status == 6 || status == 9 ? 5
                                                     : 0;
    QJsonArray steps;
    const QStringList names{QStringLiteral("接方"), QStringLiteral("调配"), QStringLiteral("煎药"),
                            QStringLiteral("包装"), QStringLiteral("发货")};
    const QDateTime now = call.clock.now();
    for (int i = 0; i < reached; ++i) {
        const QJsonValue images = i == 2 ? QJsonValue(decoctionPhotos()) : QJsonValue();
        // Three hours apart after the order, but never later than now: a step is done.
        QDateTime at = created.addSecs((i + 1) * 3 * 3600);
        if (at > now)
            at = now.addSecs(-(reached - 1 - i) * 60);
        steps.append(step(names.at(i), QStringLiteral("药师%1").arg(i + 1), at,
                          i + 1 < reached || status != 5, images));
    }
    return DemoReply::ok(steps);
}

DemoReply orderLogistics(DemoCall& call) {
    const auto record = findRecord(call, call.param(QStringLiteral("id")));
    const qint64 status = record ? toInt(record->value(u"status")) : 0;
    if (status != 6 && status != 9)
        return DemoReply::error(404, QStringLiteral("not found"));
    const bool delivered = status == 9;
    const QDateTime shipped = createdAt(*record).addDays(1);
    QJsonArray tracks{QJsonObject{{QStringLiteral("time"), localText(shipped)},
                                  {QStringLiteral("status"), QStringLiteral("已揽收")},
                                  {QStringLiteral("description"),
                                   QStringLiteral("【郑州市】顺丰速运 已收取快件")}},
                      QJsonObject{{QStringLiteral("time"), localText(shipped.addSecs(9 * 3600))},
                                  {QStringLiteral("status"), QStringLiteral("运输中")},
                                  {QStringLiteral("description"),
                                   QStringLiteral("快件已发往 郑州金水集散中心")}}};
    if (delivered)
        tracks.append(QJsonObject{
            {QStringLiteral("time"), localText(shipped.addDays(1))},
            {QStringLiteral("status"), QStringLiteral("已签收")},
            {QStringLiteral("description"), QStringLiteral("快件已签收，签收人：本人")}});
    const QJsonObject latest = tracks.last().toObject();
    return DemoReply::ok(
        QJsonObject{{QStringLiteral("courier_company"), QStringLiteral("顺丰速运")},
                    {QStringLiteral("tracking_number"),
                     QStringLiteral("SF%1").arg(toInt(record->value(u"id")) * 7919)},
                    {QStringLiteral("status"), delivered ? 3 : 2},
                    {QStringLiteral("latest_route"),
                     QJsonObject{{QStringLiteral("remark"), latest.value(u"description")}}},
                    {QStringLiteral("tracks"), tracks}});
}

void storeRecord(DemoCall& call, const QJsonObject& changed) {
    storeDemoOrder(call.state, changed);
}

DemoReply refund(DemoCall& call) {
    const auto found = findRecord(call, call.param(QStringLiteral("no")));
    if (!found)
        return DemoReply::error(404, QStringLiteral("订单不存在"));
    QJsonObject record = *found;
    const qint64 status = toInt(record.value(u"status"));
    if (status < 2 || status > 6 || isPresent(record.value(u"refund_review_status")))
        return DemoReply::error(400, QStringLiteral("当前订单状态不可申请退单"));
    record.insert(QStringLiteral("refund_review_status"), 1);
    record.insert(QStringLiteral("refund_review_remark"), QJsonValue());
    storeRecord(call, record);
    return DemoReply::ok(QJsonObject{{QStringLiteral("requires_original_refund"), false}},
                         QStringLiteral("退单申请已提交"));
}

} // namespace

std::optional<QJsonObject> findDemoOrder(DemoState& state, const QString& reference) {
    for (const QJsonValue& record : allRecords(state)) {
        if (toText(record[QStringLiteral("id")]) == reference ||
            toText(record[QStringLiteral("order_no")]) == reference ||
            toText(record[QStringLiteral("prescription_no")]) == reference)
            return record.toObject();
    }
    return std::nullopt;
}

void storeDemoOrder(DemoState& state, const QJsonObject& order) {
    for (QJsonArray* list :
         {&state.area<DemoRecordBook>().created, &state.area<DemoRecordSamples>().records}) {
        for (qsizetype i = 0; i < list->size(); ++i) {
            if (list->at(i)[QStringLiteral("id")] == order.value(u"id")) {
                list->replace(i, order);
                return;
            }
        }
    }
}

DemoRecordSamples::DemoRecordSamples(const Clock& clock) {
    const DemoPrescriptionData catalogue;
    const QDateTime now = clock.now();
    for (int index = 0; index < sampleCount; ++index)
        records.append(sampleRecord(catalogue, now, index));
}

// The prescriptions created during the run come before the samples.
void registerRecordRoutes(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/records"), recordList);
    routes.add("GET", QStringLiteral("/records/statistics"), recordStatistics);
    routes.add("GET", QStringLiteral("/records/:id"), recordDetail);
    // The client reads an order by its number here; the process and logistics live below it.
    routes.add("GET", QStringLiteral("/order-management/orders/:id"), recordDetail);
    routes.add("GET", QStringLiteral("/order-management/orders/:id/process"), orderProcess);
    routes.add("GET", QStringLiteral("/order-management/orders/:id/logistics"), orderLogistics);
    routes.add("POST", QStringLiteral("/payment/refund/:no"), refund);
    routes.addEmptyAnswer(QStringLiteral("/records"),
                          QJsonObject{{QStringLiteral("items"), QJsonArray()},
                                      {QStringLiteral("total"), 0},
                                      {QStringLiteral("page"), 1},
                                      {QStringLiteral("page_size"), 10}});
}

} // namespace hc::demo
