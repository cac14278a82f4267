#pragma once

#include "clinic/order_detail.h"
#include "clinic/order_status.h"
#include "prescription/order_amounts.h"

#include <QColor>
#include <QList>
#include <QString>

// What the order detail screen shows of an order's amounts, lines, steps and delivery.
namespace hc {

// The doctor's price multiplier scales only the medicine part; without a usable multiplier the
// service's final amount, else the base total.
double orderFinalTotal(const OrderDetail& order);
OrderAmounts orderAmountsOf(const OrderDetail& order);

// "¥" and two decimals; a negative amount keeps its minus sign.
QString signedMoneyText(double amount);

// "男" for 男/male/m/1, "女" for 女/female/f/2 (trimmed, any case); any other text trimmed.
QString genderLabel(const QString& gender);

struct OrderLineRow {
    QString name;
    QString dosage;    // short number and unit
    QString unitPrice; // the shown unit price
    QString subtotal;  // the line's share of the shown medicine total
};
QList<OrderLineRow> orderLineRows(const OrderDetail& order);

struct FeeRow {
    QString label;
    QString value;
};
// "药材费用" … "合计".
QList<FeeRow> orderFeeRows(const OrderDetail& order);

struct ColouredLabel {
    QString label;
    QColor colour;
};
// The header pill and the big badge; "未知" without an order.
ColouredLabel orderBadge(const OrderDetail* order);
ColouredLabel logisticsTag(int status);
// Green when the refund was approved, red when it was refused or closed, amber while open.
QColor refundReviewColour(std::optional<qint64> reviewStatus);

// The time of a step, or what is known about it.
QString stepTimeText(const ProcessStep& step);

// "开方记录不存在或已被删除" for a record id, "订单不存在或已被删除" for an order number.
QString orderMissingText(const QString& reference);

} // namespace hc
