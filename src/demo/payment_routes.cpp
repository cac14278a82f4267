#include "core/clock.h"
#include "core/coerce.h"
#include "demo/demo_backend.h"
#include "demo/demo_routes.h"
#include "demo/payment_qr.h"
#include "demo/records_routes.h"

#include <QHash>
#include <QJsonObject>
#include <QRandomGenerator>

namespace hc::demo {

namespace {

const QString kPlaceholderPayHost = QStringLiteral("https://pay.example.com/demo/");
constexpr int paidFromPoll = 4; // the payer "pays" while the fourth status request is made
constexpr qint64 linkValidityMs = 30 * 60 * 1000;

// Payments of the run. One poll counter for the online payments, as the service's own answers
// would come a few seconds after the code was shown; each patient link counts its own.
struct DemoPayments {
    struct Link {
        qint64 prescriptionId = 0;
        QString sessionNo;
        QDateTime expiresAt;
        int polls = 0;
    };

    int statusPolls = 0;
    int serial = 0;
    QHash<QString, qint64> orderOfPayment; // payment number → prescription id
    QHash<qint64, QString> pendingPayment; // prescription id → its unpaid payment number
    QHash<QString, Link> links;            // token → link
};

DemoPayments& paymentsOf(DemoCall& call) {
    return call.state.area<DemoPayments>();
}

int statusOf(const QJsonObject& order) {
    return static_cast<int>(toInt(order.value(u"status")));
}

qint64 idOf(const QJsonObject& order) {
    return toInt(order.value(u"id"));
}

// The online payment status code of an order in a given state.
int paymentStatusOf(int orderStatus) {
    switch (orderStatus) {
    case 2:
    case 3:
    case 5:
    case 6:
    case 9:
        return 2;
    case 8:
        return 4;
    default:
        return 1;
    }
}

QString delegateStatusOf(int orderStatus) {
    switch (paymentStatusOf(orderStatus)) {
    case 2:
        return QStringLiteral("paid");
    case 4:
        return QStringLiteral("refunded");
    default:
        return orderStatus == 4 || orderStatus == 7 ? QStringLiteral("cancelled")
                                                    : QStringLiteral("pending");
    }
}

QString nextNumber(DemoCall& call, const QString& prefix) {
    return prefix + call.clock.now().toString(QStringLiteral("yyyyMMddHHmmss")) +
           QString::number(++paymentsOf(call).serial).rightJustified(3, u'0');
}

// Any order of the demo waiting for payment can be paid: the samples as well as the
// prescriptions created in this run.
DemoReply create(DemoCall& call) {
    const QJsonObject body = asRecord(call.body);
    const QString method = toText(body.value(u"payment_method"));
    if (method != u"wechat" && method != u"alipay_pc")
        return DemoReply::error(400, QStringLiteral("不支持的支付方式"));
    const auto order = findDemoOrder(call.state, toText(body.value(u"prescription_id")));
    if (!order)
        return DemoReply::error(404, QStringLiteral("订单不存在"));
    if (statusOf(*order) != 1)
        return DemoReply::error(400, QStringLiteral("订单当前状态无需支付"));
    const qint64 id = idOf(*order);
    DemoPayments& payments = paymentsOf(call);
    if (payments.pendingPayment.contains(id) &&
        body.value(u"replace_pending_payment") != QJsonValue(true))
        return DemoReply{409, 40925, QStringLiteral("该订单已有待确认的支付，请核对后重新生成"),
                         QJsonValue::Null, std::nullopt};

    const QString number = nextNumber(call, QStringLiteral("PAY"));
    payments.statusPolls = 0;
    payments.orderOfPayment.insert(number, id);
    payments.pendingPayment.insert(id, number);
    const bool wechat = method == u"wechat";
    const QString link = kPlaceholderPayHost + (wechat ? u"wechat/" : u"alipay/") + number;
    const QJsonObject params =
        wechat ? QJsonObject{{QStringLiteral("qr_code_image"), paymentQrDataAddress(link)}}
               : QJsonObject{{QStringLiteral("pay_url"), link}};
    return DemoReply::ok(QJsonObject{{QStringLiteral("payment_no"), number},
                                     {QStringLiteral("amount"), order->value(u"total_amount")},
                                     {QStringLiteral("payment_method"), method},
                                     {QStringLiteral("payment_params"), params}});
}

// The order a status request names: by payment number or by the order's own number.
std::optional<QJsonObject> orderOf(DemoCall& call, const QString& number) {
    const DemoPayments& payments = paymentsOf(call);
    const auto payment = payments.orderOfPayment.constFind(number);
    return findDemoOrder(
        call.state, payment != payments.orderOfPayment.cend() ? QString::number(*payment) : number);
}

DemoReply statusAnswer(DemoCall& call, const QJsonObject& order) {
    const int orderStatus = statusOf(order);
    const QString number = paymentsOf(call).pendingPayment.value(idOf(order));
    return DemoReply::ok(
        QJsonObject{{QStringLiteral("payment_no"), number},
                    {QStringLiteral("status"), paymentStatusOf(orderStatus)},
                    {QStringLiteral("prescription_status"), orderStatus},
                    {QStringLiteral("prescription_no"), order.value(u"prescription_no")}});
}

// The payer has paid: the order moves on and its payment is no longer pending.
QJsonObject markPaid(DemoCall& call, QJsonObject order) {
    if (statusOf(order) != 1)
        return order;
    order.insert(QStringLiteral("status"), 2);
    order.insert(QStringLiteral("status_text"), QStringLiteral("paid"));
    storeDemoOrder(call.state, order);
    paymentsOf(call).pendingPayment.remove(idOf(order));
    return order;
}

DemoReply status(DemoCall& call) {
    auto order = orderOf(call, call.param(QStringLiteral("no")));
    if (!order)
        return DemoReply::error(404, QStringLiteral("支付记录不存在"));
    DemoPayments& payments = paymentsOf(call);
    if (++payments.statusPolls >= paidFromPoll && payments.pendingPayment.contains(idOf(*order)))
        order = markPaid(call, *order);
    return statusAnswer(call, *order);
}

// Asks the "provider" now: the answer as it stands, without counting as a status request.
DemoReply sync(DemoCall& call) {
    const auto order = orderOf(call, call.param(QStringLiteral("no")));
    if (!order)
        return DemoReply::error(404, QStringLiteral("支付记录不存在"));
    return statusAnswer(call, *order);
}

QString freshToken() {
    QString token;
    for (int i = 0; i < 4; ++i)
        token +=
            QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
    return token;
}

QJsonObject linkAnswer(DemoCall& call, const QString& token, const QJsonObject& order,
                       const QString& status) {
    const DemoPayments::Link& link = paymentsOf(call).links.value(token);
    const QString payUrl = kPlaceholderPayHost + QStringLiteral("patient/") + token;
    return {{QStringLiteral("token"), token},
            {QStringLiteral("session_no"), link.sessionNo},
            {QStringLiteral("prescription_no"), order.value(u"prescription_no")},
            {QStringLiteral("pay_url"), payUrl},
            {QStringLiteral("qr_code"), paymentQrDataAddress(payUrl)},
            {QStringLiteral("expires_at"), link.expiresAt.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("amount"), order.value(u"total_amount")},
            {QStringLiteral("status"), status}};
}

DemoReply delegate(DemoCall& call) {
    const auto order =
        findDemoOrder(call.state, toText(asRecord(call.body).value(u"prescription_id")));
    if (!order)
        return DemoReply::error(404, QStringLiteral("订单不存在"));
    const QString token = freshToken();
    DemoPayments::Link link;
    link.prescriptionId = idOf(*order);
    link.sessionNo = nextNumber(call, QStringLiteral("S-"));
    link.expiresAt = call.clock.now().addMSecs(linkValidityMs);
    paymentsOf(call).links.insert(token, link);
    return DemoReply::ok(linkAnswer(call, token, *order, delegateStatusOf(statusOf(*order))));
}

DemoReply delegateStatus(DemoCall& call) {
    const QString token = call.param(QStringLiteral("token"));
    DemoPayments& payments = paymentsOf(call);
    const auto link = payments.links.find(token);
    if (link == payments.links.end())
        return DemoReply::error(404, QStringLiteral("支付链接不存在"));
    auto order = findDemoOrder(call.state, QString::number(link->prescriptionId));
    if (!order)
        return DemoReply::error(404, QStringLiteral("订单不存在"));
    const bool expired = call.clock.now() >= link->expiresAt;
    if (++link->polls >= paidFromPoll && !expired)
        order = markPaid(call, *order);
    QString status = delegateStatusOf(statusOf(*order));
    if (status == u"pending" && expired)
        status = QStringLiteral("expired");
    QJsonObject answer = linkAnswer(call, token, *order, status);
    answer.remove(QStringLiteral("qr_code"));
    return DemoReply::ok(answer);
}

} // namespace

void registerPaymentRoutes(DemoRoutes& routes) {
    routes.add("GET", QStringLiteral("/payment/status/:no"), status);
    routes.add("POST", QStringLiteral("/payment/sync/:no"), sync);
    routes.add("POST", QStringLiteral("/payment/create"), create);
    routes.add("POST", QStringLiteral("/payment/delegate"), delegate);
    routes.add("GET", QStringLiteral("/payment/delegate/:token"), delegateStatus);
}

} // namespace hc::demo
