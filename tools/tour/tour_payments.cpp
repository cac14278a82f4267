#include "tour_payments.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "clinic/views/delegate_payment_dialog.h"
#include "clinic/views/online_payment_dialog.h"
#include "core/coerce.h"
#include "core/service_client.h"
#include "core/url.h"
#include "demo/demo_switches.h"
#include "ui/busy_button.h"
#include "ui/view_context.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QToolButton>

namespace hc::tour {

QCoro::Task<Status> TourDesktop::openExternal(QString address) {
    m_opened.append(address);
    co_return okStatus();
}

QCoro::Task<Status> TourDesktop::copyText(QString) {
    co_return okStatus();
}

QCoro::Task<Status> TourDesktop::openFolder(QString) {
    co_return okStatus();
}

QCoro::Task<Result<bool>> TourDesktop::savePngImage(QByteArray, QString, QString) {
    co_return Result<bool>::ok(false);
}

namespace {

struct DemoOrder {
    QJsonValue id;
    QString number;
    double total = 0;
};

// A prescription submitted to the demo backend, as the prescription form would.
std::optional<DemoOrder> submitOrder(TourDriver& d) {
    ServiceClient& service = d.context().app.service();
    QJsonArray items;
    for (const auto& [herb, grams] : {std::pair{100, 12}, std::pair{103, 9}, std::pair{107, 6}})
        items.append(
            QJsonObject{{QStringLiteral("herb_id"), herb}, {QStringLiteral("quantity"), grams}});
    // Every order names its patient, as the form's submission does.
    const QJsonObject body{{QStringLiteral("patient_name"), QStringLiteral("周慧敏")},
                           {QStringLiteral("patient_gender"), QStringLiteral("2")},
                           {QStringLiteral("patient_age"), 41},
                           {QStringLiteral("patient_phone"), QStringLiteral("13903712266")},
                           {QStringLiteral("syndrome"), QStringLiteral("气血两虚证")},
                           {QStringLiteral("doses"), 7},
                           {QStringLiteral("dosage_form"), QStringLiteral("decoction")},
                           {QStringLiteral("decoction_method"), QStringLiteral("水煎服")},
                           {QStringLiteral("usage_frequency"), QStringLiteral("每日两次")},
                           {QStringLiteral("is_daijian"), true},
                           {QStringLiteral("items"), items}};
    const ServiceResult created =
        QCoro::waitFor(service.post(QStringLiteral("/prescription/create"), body));
    if (!created.success)
        return std::nullopt;
    const QJsonObject data = asRecord(created.data);
    DemoOrder order{data.value(u"prescription_id"), QString(),
                    toNumber(data.value(u"total_amount"))};
    // The sync answer names the order's number without counting as a status request.
    const ServiceResult synced = QCoro::waitFor(
        service.post(QStringLiteral("/payment/sync/") + encodeSegment(toText(order.id))));
    order.number = toText(asRecord(synced.data).value(u"prescription_no"));
    return order;
}

OnlinePaymentRequest requestFor(OnlinePaymentMode mode, PaymentMethod method,
                                const DemoOrder& order) {
    OnlinePaymentRequest request;
    request.mode = mode;
    request.targetId = order.id;
    request.prescriptionNo = order.number;
    request.displayNumber = order.number;
    request.amount = order.total;
    request.initialMethod = method;
    return request;
}

void pressMain(TourDriver& d, OnlinePaymentDialog* dialog) {
    dialog->mainButton()->click();
    d.waitUntil([dialog] { return !dialog->flow().state().busy; }, 5000);
    d.settle(300);
}

void onlinePayments(TourDriver& d, const DemoOrder& order) {
    auto* dialog = new OnlinePaymentDialog(d.context(), d.window());
    dialog->start(requestFor(OnlinePaymentMode::Prescription, PaymentMethod::Wechat, order));
    d.settle(500);
    d.shoot(QStringLiteral("dialog-payment-prescription"));
    pressMain(d, dialog);
    if (!dialog->flow().state().started)
        d.complain(QStringLiteral("the WeChat code was not shown"));
    d.shoot(QStringLiteral("dialog-payment-prescription-code"));
    dialog->laterButton()->click();

    // The order detail's "继续支付" while the code above is still pending.
    dialog->start(requestFor(OnlinePaymentMode::Order, PaymentMethod::Alipay, order));
    d.settle(400);
    d.shoot(QStringLiteral("dialog-payment-order"));
    pressMain(d, dialog);
    if (!dialog->flow().state().resumeRequired)
        d.complain(QStringLiteral("the pending payment was not reported"));
    d.shoot(QStringLiteral("dialog-payment-order-resume"));
    pressMain(d, dialog);
    if (!dialog->flow().state().started)
        d.complain(QStringLiteral("the Alipay cashier was not opened"));
    d.shoot(QStringLiteral("dialog-payment-order-cashier"));
    dialog->laterButton()->click();

    // An order whose amount changed since the screen loaded it.
    DemoOrder changed = order;
    changed.total += 1;
    dialog->start(requestFor(OnlinePaymentMode::Order, PaymentMethod::Wechat, changed));
    pressMain(d, dialog);
    if (dialog->flow().state().resumeRequired)
        pressMain(d, dialog);
    d.shoot(QStringLiteral("dialog-payment-amount-check"));
    dialog->laterButton()->click();

    OnlinePaymentRequest mall;
    mall.mode = OnlinePaymentMode::Mall;
    mall.targetId = 3001;
    mall.displayNumber = QStringLiteral("MO202601010001");
    mall.amount = 199;
    dialog->start(mall);
    d.settle(400);
    d.shoot(QStringLiteral("dialog-payment-mall"));
    dialog->laterButton()->click();
    d.settle(200);
    dialog->deleteLater();
}

void openDelegate(TourDriver& d, DelegatePaymentDialog* dialog, const QJsonValue& id) {
    dialog->start(id);
    d.waitUntil([dialog] { return !dialog->flow().state().loading; }, 5000);
    d.settle(500);
}

// An order of the demo that was refunded after it was paid.
std::optional<QJsonValue> refundedOrder(TourDriver& d) {
    const ServiceResult found = QCoro::waitFor(d.context().app.service().get(
        QStringLiteral("/records"), {{QStringLiteral("status"), QStringLiteral("8")}}));
    const QJsonArray items = asList(asRecord(found.data).value(u"items"));
    if (!found.success || items.isEmpty())
        return std::nullopt;
    return asRecord(items.first()).value(u"id");
}

void delegatedPayments(TourDriver& d) {
    const std::optional<DemoOrder> order = submitOrder(d);
    if (!order)
        return d.complain(QStringLiteral("no order to hand to the patient"));
    auto* dialog = new DelegatePaymentDialog(d.context(), d.window());
    openDelegate(d, dialog, order->id);
    if (!dialog->flow().state().info)
        d.complain(QStringLiteral("the patient's payment link did not come"));
    d.shoot(QStringLiteral("dialog-delegate"));
    dialog->copyButton()->click();
    dialog->linkToggle()->click();
    d.settle(300);
    d.shoot(QStringLiteral("dialog-delegate-link"));
    dialog->closeButton()->click();

    if (const std::optional<QJsonValue> refunded = refundedOrder(d)) {
        openDelegate(d, dialog, *refunded);
        if (dialog->flow().state().status != DelegateStatus::Refunded || !dialog->isOpen())
            d.complain(QStringLiteral("the refunded order's link did not say so"));
        d.shoot(QStringLiteral("dialog-delegate-refunded"));
        dialog->closeButton()->click();
    } else {
        d.complain(QStringLiteral("no refunded order to show the patient's link of"));
    }

    PreferenceStore& preferences = d.context().app.preferences();
    preferences.set(demo::switchKeys::fail, QStringLiteral("/payment/delegate"));
    openDelegate(d, dialog, order->id);
    d.shoot(QStringLiteral("dialog-delegate-failed"));
    preferences.remove(demo::switchKeys::fail);
    dialog->closeButton()->click();
    d.settle(200);
    dialog->deleteLater();
}

} // namespace

void paymentDialogs(TourDriver& d) {
    d.settle(3500); // the notices of the screen before fade
    const std::optional<DemoOrder> order = submitOrder(d);
    if (!order)
        return d.complain(QStringLiteral("the demo prescription for the payments was refused"));
    onlinePayments(d, *order);
    delegatedPayments(d);
}

} // namespace hc::tour
