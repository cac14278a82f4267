#include "clinic/order_detail.h"
#include "clinic/order_figures.h"
#include "core/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace hc;
using namespace Qt::StringLiterals;

namespace {

const ManualClock testClock;

OrderDetail orderFrom(const QString& text) {
    return OrderDetail::fromJson(QJsonDocument::fromJson(text.toUtf8()).object(), testClock);
}

OrderDetail orderFrom(const char* text) {
    return orderFrom(QString::fromUtf8(text));
}

QStringList column(const QList<OrderLineRow>& rows) {
    QStringList shares;
    for (const OrderLineRow& row : rows)
        shares.append(row.subtotal);
    return shares;
}

QString feeValue(const OrderDetail& order, const QString& label) {
    for (const FeeRow& row : orderFeeRows(order))
        if (row.label == label)
            return row.value;
    return QStringLiteral("<missing>");
}

} // namespace

class TestOrderFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void finalTotal_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("total");
        QTest::newRow("multiplier scales the medicine part only")
            << R"({"price_multiplier": 1.2, "total_amount": 100, "medicine_total": 50, "final_amount": 90})"
            << "¥110.00";
        QTest::newRow("unusable multiplier falls to the final amount")
            << R"({"price_multiplier": 0, "total_amount": 100, "medicine_total": 50, "final_amount": 90})"
            << "¥90.00";
        QTest::newRow("nothing but the base total")
            << R"({"total_amount": 100, "medicine_total": 50})"
            << "¥100.00";
    }
    void finalTotal() {
        QFETCH(QString, order);
        QFETCH(QString, total);
        QCOMPARE(signedMoneyText(orderFinalTotal(orderFrom(order))), total);
        QCOMPARE(feeValue(orderFrom(order), QStringLiteral("合计")), total);
    }

    // The shares of the lines always add up to the shown medicine total.
    void lineShares_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("shares");
        const QString fees = QString::fromUtf8(
            R"("total_amount": 100, "final_amount": 100, "shipping_fee": 12, "processing_fee": 21, "medicine_total": 30)");
        QTest::newRow("by subtotal")
            << QStringLiteral(
                   R"({%1, "items": [{"subtotal": 10}, {"subtotal": 20}, {"subtotal": 0}]})")
                   .arg(fees)
            << QStringList{u"¥22.33"_s, u"¥44.67"_s, u"¥0.00"_s};
        QTest::newRow("all zero: the last line takes it all")
            << QStringLiteral(
                   R"({%1, "items": [{"subtotal": 0}, {"subtotal": 0}, {"subtotal": 0}]})")
                   .arg(fees)
            << QStringList{u"¥0.00"_s, u"¥0.00"_s, u"¥67.00"_s};
    }
    void lineShares() {
        QFETCH(QString, order);
        QFETCH(QStringList, shares);
        const OrderDetail detail = orderFrom(order);
        QCOMPARE(column(orderLineRows(detail)), shares);
        QCOMPARE(feeValue(detail, QStringLiteral("药材费用")), u"¥67.00"_s);
    }

    void packagingFeeLeavesProcessing() {
        const OrderDetail order = orderFrom(
            R"({"total_amount": 100, "final_amount": 100, "shipping_fee": 12, "processing_fee": 21,
                "medicine_total": 67, "delivery_packaging_fee": 3.5, "delivery_packaging_name": "精品礼盒"})");
        QCOMPARE(feeValue(order, QStringLiteral("制作费用")), u"¥17.50"_s);
        QCOMPARE(feeValue(order, QStringLiteral("发货包装费")), u"¥3.50"_s);
        QCOMPARE(feeValue(order, QStringLiteral("包装方式")), u"精品礼盒"_s);
        QCOMPARE(feeValue(order, QStringLiteral("配送费用")), u"¥12.00"_s);
    }

    void lineTexts() {
        const OrderDetail order = orderFrom(
            R"({"total_amount": 10, "final_amount": 10, "medicine_total": 10, "items": [
                {"herb_name": "当归", "quantity": 12.5, "unit": "g", "unit_price": 0.125, "subtotal": 10}]})");
        const QList<OrderLineRow> rows = orderLineRows(order);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().name, u"当归"_s);
        QCOMPARE(rows.first().dosage, u"12.5g"_s);
        QCOMPARE(rows.first().unitPrice, u"¥0.125"_s);
    }

    void moneyKeepsItsSign() {
        QCOMPARE(signedMoneyText(-3.5), u"-¥3.50"_s);
        QCOMPARE(signedMoneyText(0), u"¥0.00"_s);
    }

    // The service sends codes as well as words.
    void gender_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1") << "1"
                           << "男";
        QTest::newRow("2") << "2"
                           << "女";
        QTest::newRow("Male") << " Male "
                              << "男";
        QTest::newRow("f") << "F"
                           << "女";
        QTest::newRow("chinese") << "女"
                                 << "女";
        QTest::newRow("other text") << " 未说明 "
                                    << "未说明";
    }
    void gender() {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QCOMPARE(genderLabel(sent), shown);
    }

    void logisticsTags() {
        QCOMPARE(logisticsTag(3).label, u"派送中"_s);
        QCOMPARE(logisticsTag(5).label, u"异常"_s);
        QCOMPARE(logisticsTag(42).label, u"运输中"_s);
    }

    void stepTimes() {
        ProcessStep step;
        QCOMPARE(stepTimeText(step), u"时间待同步"_s);
        step.isCompleted = true;
        QCOMPARE(stepTimeText(step), u"时间待核对"_s);
        step.completedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 5));
        QCOMPARE(stepTimeText(step), u"2025-03-01 09:05"_s);
    }

    void badges() {
        QCOMPARE(orderBadge(nullptr).label, u"未知"_s);
        const OrderDetail refunded = orderFrom(R"({"status": 2, "refund_review_status": 3})");
        QCOMPARE(orderBadge(&refunded).label, u"已退款"_s);
        QCOMPARE(orderBadge(&refunded).colour, QColor(0xF9, 0x73, 0x16));
    }
};

QTEST_GUILESS_MAIN(TestOrderFigures)
#include "tst_order_figures.moc"
