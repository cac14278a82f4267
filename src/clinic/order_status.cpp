#include "clinic/order_status.h"

#include "core/clock.h"
#include "prescription/dosage_form_catalogue.h"

#include <QHash>
#include <QStringList>

namespace hc {

namespace {

const QColor amber(0xF5, 0x9E, 0x0B);
const QColor blue(0x3B, 0x82, 0xF6);
const QColor green(0x10, 0xB9, 0x81);
const QColor red(0xEF, 0x44, 0x44);
const QColor violet(0x8B, 0x5C, 0xF6);
const QColor cyan(0x06, 0xB6, 0xD4);
const QColor grey(0x6B, 0x72, 0x80);
const QColor orange(0xF9, 0x73, 0x16);
const QColor lightGrey(0x9C, 0xA3, 0xAF);

const QString completedLabel = QStringLiteral("已完成");
const QString receivingLabel = QStringLiteral("接方");

QString normalized(const std::optional<QString>& text) {
    return text ? text->trimmed().toLower() : QString();
}

QString nonBlank(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

bool isPaidAwaitingReceipt(int status) {
    return status == 2 || status == 3;
}

} // namespace

TagStyle tagStyleOf(StatusTone tone) {
    switch (tone) {
    case StatusTone::Success:
        return TagStyle::Success;
    case StatusTone::Warning:
        return TagStyle::Warning;
    case StatusTone::Error:
        return TagStyle::Danger;
    case StatusTone::Info:
        return TagStyle::Info;
    case StatusTone::Primary:
        return TagStyle::Primary;
    case StatusTone::Secondary:
        break;
    }
    return TagStyle::Neutral;
}

StatusBadge statusCodeBadge(int status) {
    switch (status) {
    case 1:
        return {QStringLiteral("待支付"), StatusTone::Warning, amber};
    case 2:
        return {QStringLiteral("已支付、待接方"), StatusTone::Info, blue};
    case 3:
        return {QStringLiteral("已支付、待接方"), StatusTone::Info, green};
    case 4:
        return {QStringLiteral("已关闭"), StatusTone::Error, red};
    case 5:
        return {QStringLiteral("制作中"), StatusTone::Info, violet};
    case 6:
        return {QStringLiteral("已发货"), StatusTone::Primary, cyan};
    case 7:
        return {QStringLiteral("已取消"), StatusTone::Error, grey};
    case 8:
        return {QStringLiteral("已退款"), StatusTone::Warning, orange};
    case 9:
        return {completedLabel, StatusTone::Success, green};
    default:
        return {QStringLiteral("未知"), StatusTone::Secondary, lightGrey};
    }
}

QString statusTextLabel(const QString& statusText) {
    static const QHash<QString, QString> labels = [] {
        QHash<QString, QString> table{
            {QStringLiteral("pending"), QStringLiteral("待支付")},
            {QStringLiteral("processing"), QStringLiteral("制作中")},
            {QStringLiteral("shipped"), QStringLiteral("已发货")},
            {QStringLiteral("cancelled"), QStringLiteral("已取消")},
            {QStringLiteral("refunded"), QStringLiteral("已退款")},
            {QStringLiteral("completed"), completedLabel},
        };
        for (const char16_t* paid :
             {u"paid", u"已支付", u"已支付、待接方", u"已支付，待审核", u"已支付，待审方",
              u"待审核", u"待审方", u"approved", u"审核通过", u"审方通过"})
            table.insert(QString::fromUtf16(paid), QStringLiteral("已支付、待接方"));
        for (const char16_t* rejected : {u"rejected", u"审核拒绝", u"审方拒绝"})
            table.insert(QString::fromUtf16(rejected), QStringLiteral("已关闭"));
        return table;
    }();
    return labels.value(statusText, statusText);
}

QColor orderLabelColour(const QString& label, int status) {
    static const QHash<QString, QColor> colours = [] {
        QHash<QString, QColor> table{
            {QStringLiteral("待支付"), amber},   {QStringLiteral("制作中"), violet},
            {QStringLiteral("已发货"), cyan},    {QStringLiteral("已取消"), grey},
            {QStringLiteral("已退款"), orange},  {QStringLiteral("审核拒绝"), red},
            {QStringLiteral("审方拒绝"), red},   {QStringLiteral("审核通过"), green},
            {QStringLiteral("审方通过"), green}, {completedLabel, green},
        };
        for (const char16_t* paid : {u"已支付", u"已支付、待接方", u"已支付，待审核",
                                     u"已支付，待审方", u"待审核", u"待审方"})
            table.insert(QString::fromUtf16(paid), blue);
        return table;
    }();
    const auto found = colours.constFind(label);
    if (found != colours.constEnd())
        return *found;
    if (label.startsWith(QStringLiteral("制作中(")))
        return violet;
    return statusCodeBadge(status).colour;
}

bool isCompleted(const OrderStatusFacts& order) {
    return order.status == 9 || order.shippingStatus == 4 || order.deliveredAt.has_value() ||
           order.completedAt.has_value();
}

bool isAtReceivingStage(const OrderStatusFacts& order) {
    static const QStringList stages{QStringLiteral("接方"), QStringLiteral("接方环节"),
                                    QStringLiteral("制作中(接方)"), QStringLiteral("received"),
                                    QStringLiteral("10")};
    QString stage = normalized(order.currentProcessStatus);
    if (stage.isEmpty())
        stage = normalized(order.songlingStatus);
    return stages.contains(stage);
}

StatusBadge recordStatusBadge(const OrderStatusFacts& record) {
    if (isCompleted(record))
        return statusCodeBadge(9);
    StatusBadge badge = statusCodeBadge(record.status);
    if (isPaidAwaitingReceipt(record.status) && isAtReceivingStage(record))
        badge.label = receivingLabel;
    return badge;
}

StatusBadge orderStatusBadge(const OrderStatusFacts& order) {
    if (isCompleted(order))
        return statusCodeBadge(9);
    StatusBadge badge = statusCodeBadge(order.status);
    if (isPaidAwaitingReceipt(order.status) && isAtReceivingStage(order))
        badge.label = receivingLabel;
    else if (!order.statusText.trimmed().isEmpty())
        badge.label = statusTextLabel(order.statusText.trimmed());
    badge.colour = orderLabelColour(badge.label, order.status);
    return badge;
}

QString refundReviewLabel(std::optional<qint64> status) {
    switch (status.value_or(0)) {
    case 1:
        return QStringLiteral("待审核");
    case 2:
        return QStringLiteral("退款处理中");
    case 3:
        return QStringLiteral("已退款");
    case 4:
        return QStringLiteral("审核拒绝");
    case 5:
        return QStringLiteral("退款失败");
    default:
        return QString();
    }
}

QString refundReviewText(const OrderStatusFacts& order) {
    const QString given = nonBlank(order.refundReviewStatusText);
    const QString reviewText =
        given.isEmpty() ? refundReviewLabel(order.refundReviewStatus) : given;
    const QString remark = nonBlank(order.refundReviewRemark);
    return remark.isEmpty() ? reviewText : reviewText + u'（' + remark + u'）';
}

bool hasRefundReview(const OrderStatusFacts& order) {
    return order.refundReviewStatus.value_or(0) > 0;
}

bool isCorporateOrder(const OrderStatusFacts& order) {
    return order.isCorporateOrder ||
           (order.paymentMethod &&
            order.paymentMethod->compare(u"corporate", Qt::CaseInsensitive) == 0);
}

bool isOfflineOrder(const OrderStatusFacts& order) {
    const QString offlineStatus = normalized(order.offlinePaymentStatus);
    return normalized(order.paymentMethod) == u"offline" ||
           (!offlineStatus.isEmpty() && offlineStatus != u"none");
}

bool canApplyRefund(const OrderStatusFacts& order, const Clock& clock) {
    if (hasRefundReview(order) || !order.refundDeadline || order.status < 2 || order.status > 6)
        return false;
    return clock.now() < *order.refundDeadline;
}

bool isPillDosageForm(const QString& dosageForm) {
    return dosageFormName(dosageForm).contains(u'丸');
}

} // namespace hc
