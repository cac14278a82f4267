#include "clinic/order_detail.h"
#include "clinic/order_reading.h"
#include "clinic/record_list_item.h"
#include "clinic/records_presentation.h"
#include "clinic/reorder_builder.h"
#include "core/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace hc;

namespace {

QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

const ManualClock testClock;

QJsonObject validOrder() {
    return json(R"({"id": 5000, "status": 2, "total_amount": 88.5, "prescription_no": "RX1",
                    "patient_name": "王秀英", "items": []})");
}

} // namespace

class TestOrderRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Completed beats the receiving stage, which beats the service's text, which beats the code.
    void labelPrecedence_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("recordLabel");
        QTest::addColumn<QString>("orderLabel");
        QTest::addColumn<QString>("orderColour");
        QTest::newRow("receiving stage")
            << R"j({"status": 2, "current_process_status": "制作中(接方)", "status_text": "paid"})j"
            << "接方"
            << "接方"
            << "#3b82f6";
        QTest::newRow("shipping status 4 completes")
            << R"j({"status": 2, "current_process_status": "制作中(接方)", "shipping_status": 4})j"
            << "已完成"
            << "已完成"
            << "#10b981";
        QTest::newRow("status text mapped, coloured by code")
            << R"j({"status": 4, "status_text": "审方拒绝"})j"
            << "已关闭"
            << "已关闭"
            << "#ef4444";
        QTest::newRow("unknown text shown as sent")
            << R"j({"status": 5, "status_text": "制作中(煎药)"})j"
            << "制作中"
            << "制作中(煎药)"
            << "#8b5cf6";
        QTest::newRow("songling stage when no process status")
            << R"j({"status": 3, "songling_status": " Received "})j"
            << "接方"
            << "接方"
            << "#10b981";
        QTest::newRow("delivered") << R"j({"status": 6, "delivered_at": "2025-03-12 10:00:00"})j"
                                   << "已完成"
                                   << "已完成"
                                   << "#10b981";
    }
    void labelPrecedence() {
        QFETCH(QString, reply);
        QFETCH(QString, recordLabel);
        QFETCH(QString, orderLabel);
        QFETCH(QString, orderColour);
        const QJsonObject data = json(reply.toUtf8().constData());
        const RecordListItem record = RecordListItem::fromJson(data, testClock);
        QCOMPARE(recordStatusBadge(statusFactsOf(record)).label, recordLabel);
        const OrderDetail order = OrderDetail::fromJson(data, testClock);
        const StatusBadge badge = orderStatusBadge(statusFactsOf(order));
        QCOMPARE(badge.label, orderLabel);
        QCOMPARE(badge.colour.name(), orderColour);
    }

    void recordListItem() {
        const RecordListItem r = RecordListItem::fromJson(
            json(R"({"id": "5001", "prescription_no": "RX9", "patient_name": "李",
                     "patient_gender": "female", "patient_age": "45", "diagnosis": "肝郁",
                     "status": "6", "amount": "12.5", "total_amount": 9,
                     "create_time": "bad", "shipping_status": "3a"})"),
            testClock);
        QCOMPARE(r.id, 5001);
        QCOMPARE(r.syndrome, QStringLiteral("肝郁"));
        QCOMPARE(r.status, 6);
        QCOMPARE(r.totalAmount, 0.0); // the amount must be a number; a text gives 0
        QCOMPARE(r.createdAt, testClock.now());
        QCOMPARE(r.shippingStatus, 3);
        QCOMPARE(r.patientGender, QJsonValue(QStringLiteral("female")));
        QCOMPARE(patientLine(r.patientGender, r.patientAge), QStringLiteral("女 · 45岁"));
        const RecordListItem bare =
            RecordListItem::fromJson(json(R"({"total_amount": 9})"), testClock);
        QCOMPARE(bare.totalAmount, 9.0);
        QVERIFY(!bare.syndrome);
        QVERIFY(bare.patientGender.isNull());
        QCOMPARE(patientLine(bare.patientGender, bare.patientAge), QString());
    }

    void carryBag_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("expected"); // -1 nothing, 0 no, 1 yes
        QTest::newRow("top-level word") << R"({"need_carry_bag": "需要"})" << 1;
        QTest::newRow("top-level false") << R"({"carry_bag_required": false})" << 0;
        QTest::newRow("null at the top falls through")
            << R"({"need_carry_bag": null, "processing_params": {"手提袋": "是"}})" << 1;
        QTest::newRow("null in the parameters gives nothing")
            << R"({"processing_params": {"需要手提袋": null, "手提袋": true}})" << -1;
        QTest::newRow("parameters in key order")
            << R"({"processing_params": {"手提袋": true, "needCarryBag": "no"}})" << 0;
        QTest::newRow("nowhere") << R"({"processing_params": {"x": 1}})" << -1;
        QTest::newRow("parameters a list") << R"({"processing_params": [{"手提袋": 1}]})" << -1;
    }
    void carryBag() {
        QFETCH(QString, reply);
        QFETCH(int, expected);
        const OrderDetail order =
            OrderDetail::fromJson(json(reply.toUtf8().constData()), testClock);
        const std::optional<bool> want =
            expected < 0 ? std::nullopt : std::optional<bool>(expected == 1);
        QCOMPARE(order.needCarryBag, want);
    }

    void orderDetail() {
        const OrderDetail o = OrderDetail::fromJson(
            json(R"({"id": 7, "medicines": [{"medicine_name": "当归", "dosage": "9",
                     "price": 0.5, "subtotal": 4.5}], "isDaijian": "0", "pharmacy_id": "2",
                     "delivery_packaging_fee": "12", "middle_patent_id": 0,
                     "middle_patent_name": "", "package_amount": "200", "package_count": "3",
                     "soak_water": 500.5, "soaktime": 30, "auxiliary_type": "蜂蜜",
                     "receiver_name": null, "recipient_name": "王敏", "is_corporate_order": "x",
                     "refund_review_status": "4", "refund_review_remark": "资料不全"})"),
            testClock);
        QCOMPARE(o.status, 1);
        QCOMPARE(o.items.size(), 1);
        QCOMPARE(o.items[0].medicineName, QStringLiteral("当归"));
        QCOMPARE(o.items[0].dosage, 9.0);
        QCOMPARE(o.items[0].unit, QStringLiteral("g"));
        QCOMPARE(o.items[0].subtotal, 4.5);
        QVERIFY(!o.isDaijian);
        QCOMPARE(o.pharmacyId, 2);
        QCOMPARE(o.deliveryPackagingFee, 0.0);
        QCOMPARE(o.deliveryPackagingName, QStringLiteral("公司包装"));
        QVERIFY(!o.middlePatentId && !o.middlePatentName);
        QCOMPARE(o.packageAmount, 200.0);
        QVERIFY(!o.packageCount); // a count must be a whole number, not a text
        QVERIFY(!o.soakWater);
        QCOMPARE(o.soakTime, 30);
        QCOMPARE(o.auxiliaryMaterials, QStringLiteral("蜂蜜"));
        QCOMPARE(o.recipientName, QStringLiteral("王敏"));
        QVERIFY(!o.isCorporateOrder);
        QCOMPARE(refundReviewText(statusFactsOf(o)), QStringLiteral("审核拒绝（资料不全）"));
        QCOMPARE(o.createdAt, testClock.now());
        QVERIFY(OrderDetail::fromJson(json(R"({"is_daijian": "whatever"})"), testClock).isDaijian);
    }

    void processSteps_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QString>("created");
        QTest::addColumn<bool>("completed");
        QTest::newRow("bars in a text, UTC time")
            << R"({"images": "a.png[|]b.png|c.png", "created_at": "2025-03-12T02:00:00Z"})"
            << QStringList{QStringLiteral("a.png"), QStringLiteral("b.png"),
                           QStringLiteral("c.png")}
            << "2025-03-12 10:00" << false;
        QTest::newRow("list, offset without colon, done by status")
            << R"({"image_urls": [" x.png ", ""], "operate_start_time": "2025-03-12T03:00:00+0100",
                  "status": "completed"})"
            << QStringList{QStringLiteral("x.png")} << "2025-03-12 10:00" << true;
        QTest::newRow("lower-case z, text flag wins")
            << R"({"created_at": "2025-03-12T02:00:00z", "completed_at": "2025-03-12 11:00:00",
                  "is_completed": "no"})"
            << QStringList{} << "2025-03-12 10:00" << false;
        QTest::newRow("local time, done by completion time")
            << R"({"created_at": "2025-03-12 10:00:00", "operate_end_time": "2025-03-12"})"
            << QStringList{} << "2025-03-12 10:00" << true;
        QTest::newRow("year 1 is nothing")
            << R"({"created_at": "0001-01-01T00:00:00Z", "image_base64_data": "  "})"
            << QStringList{} << "" << false;
    }
    void processSteps() {
        QFETCH(QString, reply);
        QFETCH(QStringList, images);
        QFETCH(QString, created);
        QFETCH(bool, completed);
        const ProcessStep step = ProcessStep::fromJson(json(reply.toUtf8().constData()));
        QCOMPARE(step.images, images);
        QCOMPARE(step.createdAt ? step.createdAt->toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                : QString(),
                 created);
        QCOMPARE(step.isCompleted, completed);
    }

    // The wall-testClock time at UTC+8 holds whatever zone the machine is in.
    void serviceTimeIgnoresTheMachineZone() {
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        const auto time = serviceTime(QJsonValue(QStringLiteral("2025-03-12T02:00:00+00:00")));
        qputenv("TZ", saved);
        QVERIFY(time);
        QCOMPARE(time->time(), QTime(10, 0));
        QCOMPARE(time->date(), QDate(2025, 3, 12));
    }

    void validity_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("as given") << "" << QJsonValue() << true;
        QTest::newRow("status 12") << "status" << QJsonValue(12) << false;
        QTest::newRow("status as text") << "status" << QJsonValue(QStringLiteral("2")) << false;
        QTest::newRow("id 0") << "id" << QJsonValue(0) << false;
        QTest::newRow("negative total") << "total_amount" << QJsonValue(-1) << false;
        QTest::newRow("blank number")
            << "prescription_no" << QJsonValue(QStringLiteral(" ")) << false;
        QTest::newRow("items not a list") << "items" << QJsonValue(QJsonObject()) << false;
    }
    void validity() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, valid);
        QJsonObject order = validOrder();
        if (!key.isEmpty())
            order.insert(key, value);
        QCOMPARE(isValidOrder(order), valid);
    }

    void lenientIntegers_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected"); // -1 for nothing
        QTest::newRow("fraction cut") << QJsonValue(3.9) << 3;
        QTest::newRow("leading digits") << QJsonValue(QStringLiteral("12a")) << 12;
        QTest::newRow("letters first") << QJsonValue(QStringLiteral("a12")) << -1;
        QTest::newRow("absent") << QJsonValue() << -1;
    }
    void lenientIntegers() {
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);
        const auto read = lenientIntOrNull(value);
        QCOMPARE(read ? static_cast<int>(*read) : -1, expected);
    }

    void reorderData() {
        QJsonObject data = validOrder();
        for (auto [key, value] : std::initializer_list<std::pair<const char*, QJsonValue>>{
                 {"delivery_packaging_id", 1},
                 {"delivery_packaging_name", QStringLiteral("精品礼盒")},
                 {"middle_patent_days", 14},
                 {"recipient_address", QStringLiteral("河南省郑州市花园路1号")},
                 {"receiver_city", QStringLiteral("郑州市")},
                 {"doses", 7},
                 {"is_daijian", false},
                 {"package_amount", 200},
                 {"processing_params", QJsonObject{{QStringLiteral("手提袋"), QJsonValue()}}},
                 {"items",
                  QJsonArray{QJsonObject{{QStringLiteral("herb_id"), 105},
                                         {QStringLiteral("herb_name"), QStringLiteral("当归")},
                                         {QStringLiteral("quantity"), 9},
                                         {QStringLiteral("unit_price"), 0.22}}}}})
            data.insert(QLatin1String(key), value);
        const ReorderData r = buildReorderData(OrderDetail::fromJson(data, testClock));
        QCOMPARE(r.is_reorder, true);
        QCOMPARE(r.delivery_packaging_id, 1);
        QCOMPARE(r.delivery_packaging_name, QStringLiteral("精品礼盒"));
        QVERIFY(!r.middle_patent_id);
        QCOMPARE(r.middle_patent_days, 14);
        QCOMPARE(r.receiver_city, QStringLiteral("郑州市"));
        QCOMPARE(r.receiver_province, QString()); // nothing becomes an empty text
        QCOMPARE(r.detailed_address, QStringLiteral("河南省郑州市花园路1号"));
        QCOMPARE(r.doses, QJsonValue(7));
        QCOMPARE(r.is_daijian, QJsonValue(false));
        QCOMPARE(r.package_amount, QJsonValue(200));
        QVERIFY(r.need_carry_bag.isNull());
        QCOMPARE(r.decoction_method, QString());
        QCOMPARE(r.items->size(), 1);
        QCOMPARE(r.items->at(0).herb_id, 105);
        QCOMPARE(r.items->at(0).quantity, 9.0);
        QCOMPARE(r.items->at(0).unit, QStringLiteral("g"));
        QCOMPARE(r.items->at(0).unit_price, 0.22);
    }

    void pager_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QList<int>>("items");
        QTest::newRow("3 pages, page 2") << 2 << 3 << QList<int>{1, 2, 3};
        QTest::newRow("10 pages, page 5") << 5 << 10 << QList<int>{1, 0, 4, 5, 6, 0, 10};
        QTest::newRow("10 pages, page 1") << 1 << 10 << QList<int>{1, 2, 0, 10};
        QTest::newRow("gap of one page") << 4 << 10 << QList<int>{1, 0, 3, 4, 5, 0, 10};
        QTest::newRow("one page") << 1 << 1 << QList<int>{1};
        QTest::newRow("none") << 1 << 0 << QList<int>{};
        const int most = maxPageCount;
        QTest::newRow("last of the most pages") << most << most << QList<int>{1, 0, most - 1, most};
        QTest::newRow("page beyond the last") << 12 << 10 << QList<int>{1, 0, 9, 10};
    }
    void pager() {
        QFETCH(int, current);
        QFETCH(int, pages);
        QFETCH(QList<int>, items);
        QCOMPARE(pagerItems(current, pages), items);
    }

    // A hostile total never makes more pages than a page number can count.
    void pageCount_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pages");
        QTest::newRow("23 by 10") << qint64(23) << 10 << 3;
        QTest::newRow("exact") << qint64(30) << 10 << 3;
        QTest::newRow("int max by 1") << qint64(2147483647) << 1 << maxPageCount;
        QTest::newRow("int max by 10") << qint64(2147483647) << 10 << 214748365;
        QTest::newRow("9.2e18 by 1") << qint64(9'200'000'000'000'000'000) << 1 << maxPageCount;
        QTest::newRow("qint64 max by 7") << std::numeric_limits<qint64>::max() << 7 << maxPageCount;
        QTest::newRow("none") << qint64(0) << 10 << 0;
        QTest::newRow("no page size") << qint64(5) << 0 << 0;
    }
    void pageCount() {
        QFETCH(qint64, total);
        QFETCH(int, pageSize);
        QFETCH(int, pages);
        QCOMPARE(hc::pageCount(total, pageSize), pages);
    }

    void texts() {
        QCOMPARE(genderLabel(QJsonValue(2)), QStringLiteral("女"));
        QCOMPARE(genderLabel(QJsonValue(QStringLiteral(" Male "))), QStringLiteral("男"));
        QCOMPARE(genderLabel(QJsonValue(QStringLiteral(" 未知 "))), QStringLiteral("未知"));
        QCOMPARE(patientLine(QJsonValue(), QJsonValue(45)), QStringLiteral("45岁"));
        QCOMPARE(searchSummary(QStringLiteral("张"), QStringLiteral("1"), 3),
                 QStringLiteral("搜索 关键词\"张\" 和 状态\"待支付\"，共找到 3 条记录"));
        QCOMPARE(searchSummary(std::nullopt, QStringLiteral("x"), 0),
                 QStringLiteral("搜索 状态\"全部\"，共找到 0 条记录"));
        QVERIFY(!searchSummary(std::nullopt, std::nullopt, 5));
        QCOMPARE(pagerSummary(23, 2, 3), QStringLiteral("共 23 条记录，第 2/3 页"));
    }
};

QTEST_GUILESS_MAIN(TestOrderRecords)
#include "tst_order_records.moc"
