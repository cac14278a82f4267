#include "clinic/online_payment_flow.h"

#include "clinic/payment_service.h"
#include "core/desktop_operations.h"
#include "core/feedback.h"
#include "prescription/order_amounts.h"

#include <QPointer>

namespace hc {

OnlinePaymentFlow::OnlinePaymentFlow(PaymentService& service, DesktopOperations& desktop,
                                     Feedback& feedback, QObject* parent)
    : QObject(parent), m_service(service), m_desktop(desktop), m_feedback(feedback) {
    m_watch.setSingleShot(true);
    m_watch.setInterval(watchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, [this] { watchTick(); });
}

OnlinePaymentFlow::~OnlinePaymentFlow() {
    ++m_generation;
}

void OnlinePaymentFlow::open(OnlinePaymentRequest request) {
    ++m_generation;
    m_watch.stop();
    m_request = std::move(request);
    m_state = OnlinePaymentState{};
    m_state.method = m_request.initialMethod;
    m_shown = true;
    Q_EMIT changed();
}

void OnlinePaymentFlow::close() {
    ++m_generation;
    m_watch.stop();
    m_shown = false;
    Q_EMIT changed();
}

void OnlinePaymentFlow::sendPaid() {
    if (m_state.paidSent)
        return;
    m_state.paidSent = true;
    m_state.busy = false;
    ++m_generation;
    m_watch.stop();
    Q_EMIT changed();
    Q_EMIT paid();
}

void OnlinePaymentFlow::fail(const QString& text) {
    m_state.busy = false;
    m_state.errorText = text;
    Q_EMIT changed();
}

QCoro::Task<PaymentStatusResult> OnlinePaymentFlow::statusQuery() {
    if (!m_query || !m_query->inFlight() || m_queryGeneration != m_generation) {
        m_query = std::make_unique<SharedTask<PaymentStatusResult>>();
        m_queryGeneration = m_generation;
    }
    PaymentService* service = &m_service;
    const OnlinePaymentMode mode = m_request.mode;
    const QJsonValue target = m_request.targetId;
    const QString number =
        mode == OnlinePaymentMode::Order ? m_request.prescriptionNo : m_state.paymentNo;
    return m_query->join([service, mode, target, number] {
        return mode == OnlinePaymentMode::Mall ? service->queryPointMallPaymentStatus(target)
                                               : service->queryPaymentStatus(number);
    });
}

QCoro::Task<std::optional<OnlinePaymentFlow::Checked>>
OnlinePaymentFlow::syncThenQuery(int generation) {
    QPointer<OnlinePaymentFlow> self(this);
    Checked checked;
    checked.synced = co_await syncCall();
    if (!self || !isCurrent(generation))
        co_return std::nullopt;
    if (checked.synced.isPaid()) {
        checked.paid = true;
        co_return checked;
    }
    checked.queried = co_await statusQuery();
    if (!self || !isCurrent(generation))
        co_return std::nullopt;
    checked.paid = checked.queried.isPaid();
    co_return checked;
}

QCoro::Task<PaymentStatusResult> OnlinePaymentFlow::syncCall() {
    if (inMode(OnlinePaymentMode::Mall))
        return m_service.syncPointMallPaymentStatus(m_request.targetId);
    return m_service.syncPaymentStatus(m_request.prescriptionNo);
}

QCoro::Task<PaymentCreateResult> OnlinePaymentFlow::createCall(bool replacePending) {
    if (inMode(OnlinePaymentMode::Mall))
        return m_service.createPointMallPCPayment(m_request.targetId, m_state.method);
    return m_service.createPCPayment(m_request.targetId, m_state.method, replacePending);
}

void OnlinePaymentFlow::startWatch() {
    m_watch.stop();
    if (inMode(OnlinePaymentMode::Prescription) && m_state.paymentNo.isEmpty())
        return;
    m_watch.start();
}

QCoro::Task<> OnlinePaymentFlow::watchTick() {
    QPointer<OnlinePaymentFlow> self(this);
    const int generation = m_generation;
    if (!m_shown || m_state.paidSent)
        co_return;
    // A doctor's own check is under way: skip this query, keep the rhythm.
    if (!m_state.busy) {
        const PaymentStatusResult result = co_await statusQuery();
        if (!self || !isCurrent(generation))
            co_return;
        if (result.isPaid())
            co_return sendPaid();
    }
    if (m_shown && !m_state.paidSent)
        m_watch.start();
}

QCoro::Task<> OnlinePaymentFlow::create(bool replacePending) {
    QPointer<OnlinePaymentFlow> self(this);
    const int generation = ++m_generation;
    m_state.busy = true;
    m_state.started = false;
    m_state.errorText.clear();
    m_state.payUrl.clear();
    m_state.qrImage.clear();
    m_state.qrBroken = false;
    m_watch.stop();
    Q_EMIT changed();
    const PaymentCreateResult created = co_await createCall(replacePending);
    if (!self || !isCurrent(generation))
        co_return;
    const bool prescription = inMode(OnlinePaymentMode::Prescription);
    if (!created.success) {
        m_state.resumeRequired = m_state.resumeRequired || created.resumeRequired;
        co_return fail(created.message.isEmpty() ? QStringLiteral("创建支付订单失败")
                                                 : created.message);
    }
    // A payment for another amount than the order's is never shown.
    if (!inMode(OnlinePaymentMode::Mall) && !amountsMatch(created.amount, m_request.amount))
        co_return fail(QStringLiteral("支付金额校验失败，请刷新订单后重试"));
    const bool wechat = m_state.method == PaymentMethod::Wechat;
    if (wechat && !created.qrCodeImage)
        co_return fail(prescription ? QStringLiteral("获取微信支付二维码失败")
                                    : QStringLiteral("没有获取到微信支付二维码，请稍后重试"));
    if (!wechat && !created.payUrl)
        co_return fail(prescription ? QStringLiteral("获取支付链接失败")
                                    : QStringLiteral("没有获取到支付宝收银台链接，请稍后重试"));

    // Without its number a new prescription's payment can be neither watched nor checked: the
    // doctor would pay and wait for nothing. The service's word of an accepted call would read
    // as success, so the failed creation's own text stands.
    if (prescription && !created.paymentNo)
        co_return fail(QStringLiteral("创建支付订单失败"));
    m_state.resumeRequired = false;
    m_state.createdAmount = created.amount;
    m_state.paymentNo = created.paymentNo.value_or(QString());
    if (!wechat) {
        const Status opened = co_await m_desktop.openExternal(*created.payUrl);
        if (!self || !isCurrent(generation))
            co_return;
        if (!opened)
            co_return fail(prescription
                               ? QStringLiteral("无法打开浏览器: ") + opened.error()
                               : QStringLiteral("打开支付宝收银台失败：") + opened.error());
        m_state.payUrl = *created.payUrl;
    } else {
        m_state.qrImage = *created.qrCodeImage;
    }
    m_state.busy = false;
    m_state.started = true;
    startWatch();
    Q_EMIT changed();
}

QCoro::Task<> OnlinePaymentFlow::pressMain() {
    if (m_state.busy || m_state.started || !m_shown)
        co_return;
    co_await create(m_state.resumeRequired);
}

QCoro::Task<> OnlinePaymentFlow::confirmPaid() {
    if (!m_state.started || m_state.busy)
        co_return;
    QPointer<OnlinePaymentFlow> self(this);
    const int generation = m_generation;
    if (inMode(OnlinePaymentMode::Prescription)) {
        if (m_state.paymentNo.isEmpty())
            co_return;
        m_state.busy = true;
        Q_EMIT changed();
        const PaymentStatusResult result = co_await statusQuery();
        if (!self || !isCurrent(generation))
            co_return;
        if (result.isPaid())
            co_return sendPaid();
        if (result.unanswered)
            co_return fail(QStringLiteral("查询支付状态失败"));
        m_state.busy = false;
        Q_EMIT changed();
        if (result.isUnconfirmed())
            m_feedback.warning(result.message.value_or(unconfirmedPaymentText()));
        else
            m_feedback.info(QStringLiteral("支付状态：") +
                            result.statusText.value_or(QStringLiteral("待支付")));
        co_return;
    }

    m_state.busy = true;
    m_state.errorText.clear();
    Q_EMIT changed();
    const std::optional<Checked> checked = co_await syncThenQuery(generation);
    if (!checked)
        co_return;
    if (checked->paid)
        co_return sendPaid();
    m_state.busy = false;
    Q_EMIT changed();
    // A confirmed answer other than paid carries only the service's own success word.
    m_feedback.warning(checked->queried.isUnconfirmed()
                           ? checked->queried.message.value_or(unconfirmedPaymentText())
                           : QStringLiteral("暂未查询到支付成功，请确认付款后再刷新"));
}

QCoro::Task<> OnlinePaymentFlow::switchMethod() {
    if (!inMode(OnlinePaymentMode::Order) || !m_state.started || m_state.busy)
        co_return;
    const int generation = m_generation;
    m_state.busy = true;
    m_state.errorText.clear();
    Q_EMIT changed();
    const std::optional<Checked> checked = co_await syncThenQuery(generation);
    if (!checked)
        co_return;
    if (checked->paid)
        co_return sendPaid();
    // The first payment may still go through: only a confirmed unpaid one is replaced.
    if (checked->synced.isUnconfirmed() || checked->queried.isUnconfirmed())
        co_return fail(QStringLiteral("暂时无法确认原支付结果，请稍后再切换支付方式"));
    m_watch.stop();
    m_state.method = otherPaymentMethod(m_state.method);
    m_state.payUrl.clear();
    m_state.qrImage.clear();
    co_await create(true);
}

QCoro::Task<> OnlinePaymentFlow::reopenCashier() {
    if (inMode(OnlinePaymentMode::Prescription) || !m_state.started || m_state.busy ||
        m_state.payUrl.isEmpty())
        co_return;
    QPointer<OnlinePaymentFlow> self(this);
    const int generation = m_generation;
    const Status opened = co_await m_desktop.openExternal(m_state.payUrl);
    if (!self || !isCurrent(generation) || opened)
        co_return;
    m_state.errorText = QStringLiteral("打开支付宝收银台失败：") + opened.error();
    Q_EMIT changed();
}

void OnlinePaymentFlow::chooseMethod(PaymentMethod method) {
    if (inMode(OnlinePaymentMode::Prescription) || m_state.busy || m_state.started ||
        method == m_state.method)
        return;
    m_state.method = method;
    m_state.errorText.clear();
    m_state.payUrl.clear();
    m_state.qrImage.clear();
    m_state.qrBroken = false;
    Q_EMIT changed();
}

void OnlinePaymentFlow::later() {
    if (m_state.busy && !inMode(OnlinePaymentMode::Prescription))
        return;
    ++m_generation;
    m_watch.stop();
    Q_EMIT cancelled();
}

void OnlinePaymentFlow::markQrBroken() {
    if (m_state.qrBroken)
        return;
    m_state.qrBroken = true;
    Q_EMIT changed();
}

} // namespace hc
