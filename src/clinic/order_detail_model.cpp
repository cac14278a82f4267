#include "clinic/order_detail_model.h"

#include "clinic/foreground_poller.h"
#include "clinic/order_figures.h"
#include "clinic/order_service.h"
#include "clinic/order_status.h"
#include "clinic/payment_service.h"
#include "clinic/reorder_builder.h"
#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "frame/router.h"
#include "prescription/draft_frame_navigator.h"
#include "prescription/draft_store.h"

#include <QJsonObject>
#include <QPointer>

namespace hc {

// Sets a busy flag and clears it however the action ends, unless the screen is gone by then.
class OrderDetailModel::BusyFlag {
public:
    BusyFlag(OrderDetailModel* model, bool OrderDetailState::*flag) : m_model(model), m_flag(flag) {
        m_model->m_state.*m_flag = true;
        Q_EMIT m_model->changed();
    }
    ~BusyFlag() {
        if (!m_model)
            return;
        m_model->m_state.*m_flag = false;
        Q_EMIT m_model->changed();
    }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    QPointer<OrderDetailModel> m_model;
    bool OrderDetailState::*m_flag;
};

OrderDetailModel::OrderDetailModel(Services services, QString reference, QObject* parent)
    : QObject(parent), m_services(services), m_reference(std::move(reference)),
      m_poller(new ForegroundPoller([this] { return watchTick(); }, services.activity,
                                    ForegroundPoller::defaultIntervalMs, this)) {
    // A confirmation over the screen (the refund question) holds the watch as a dialog does.
    connect(&services.feedback, &Feedback::confirmRequested, this, [this] { updatePoller(); });
    connect(&services.feedback, &Feedback::confirmClosed, this, [this] { updatePoller(); });
}

OrderDetailModel::~OrderDetailModel() {
    m_poller->dispose();
}

bool OrderDetailModel::watchEnabled() const {
    return m_state.order && m_state.order->status == 1 &&
           !isCorporateOrder(statusFactsOf(*m_state.order));
}

bool OrderDetailModel::canApplyRefund() const {
    return m_state.order && hc::canApplyRefund(statusFactsOf(*m_state.order), m_services.clock);
}

bool OrderDetailModel::canPayOnline() const {
    if (!m_state.order || m_state.order->status != 1)
        return false;
    const OrderStatusFacts facts = statusFactsOf(*m_state.order);
    return !isCorporateOrder(facts) && !isOfflineOrder(facts);
}

bool OrderDetailModel::overlayOpen() const {
    return m_overlayOpen || m_services.feedback.confirmOpen();
}

void OrderDetailModel::setOverlayOpen(bool open) {
    m_overlayOpen = open;
    updatePoller();
}

void OrderDetailModel::updatePoller() {
    m_poller->update(!overlayOpen(), watchEnabled());
}

void OrderDetailModel::show() {
    m_services.auth.refreshPaymentAuthorization(); // the answer arrives in the session
    updatePoller();
    load(false);
}

QCoro::Task<> OrderDetailModel::load(bool silent) {
    QPointer<OrderDetailModel> self(this);
    if (m_loadInProgress)
        co_return;
    while (m_statusQueryInFlight) {
        co_await nextEmission(&m_statusSettled, &Notifier::fired);
        if (!self || m_loadInProgress)
            co_return;
    }
    if (silent && !m_poller->canRefresh())
        co_return;

    m_loadInProgress = true;
    if (!silent) {
        m_state.loading = true;
        m_state.error.reset();
        m_state.steps.clear();
        m_state.logistics.reset();
        ++m_revision;
        Q_EMIT changed();
    }
    OrderService& orders = m_services.orders;
    // Started together; each runs on while the others are awaited.
    auto detailTask = orders.getOrderDetail(m_reference, {silent, !silent, false});
    auto stepsTask = orders.getOrderProcessSteps(m_reference);
    auto logisticsTask = orders.getOrderLogistics(m_reference);
    const Result<std::optional<OrderDetail>> detail = co_await std::move(detailTask);
    const QList<ProcessStep> steps = co_await std::move(stepsTask);
    const std::optional<LogisticsInfo> logistics = co_await std::move(logisticsTask);
    if (!self)
        co_return;
    m_loadInProgress = false;

    if (!detail) {
        if (!silent) {
            m_state.loading = false;
            m_state.error = QStringLiteral("加载数据失败，请重试");
        }
    } else if (silent && (!m_poller->canRefresh() || !detail.value() || !m_state.order ||
                          detail.value()->prescriptionNo != m_state.order->prescriptionNo)) {
        // An automatic reload never replaces the order with nothing or with another one.
    } else {
        m_state.order = detail.value();
        if (!silent || !steps.isEmpty())
            m_state.steps = !steps.isEmpty() ? steps
                            : m_state.order  ? m_state.order->processSteps
                                             : QList<ProcessStep>();
        if (!silent || logistics)
            m_state.logistics = logistics       ? logistics
                                : m_state.order ? m_state.order->logistics
                                                : std::nullopt;
        m_state.loading = false;
        ++m_revision;
        if (m_state.order)
            m_state.error.reset();
        else
            m_state.error = orderMissingText(m_reference);
    }
    updatePoller();
    Q_EMIT changed();
}

QCoro::Task<> OrderDetailModel::watchTick() {
    if (!m_state.order || m_loadInProgress || m_state.paying || !m_poller->canRefresh() ||
        m_state.order->prescriptionNo.isEmpty())
        co_return;
    QPointer<OrderDetailModel> self(this);
    const QString prescriptionNo = m_state.order->prescriptionNo;
    m_statusQueryInFlight = true;
    const PaymentStatusResult result =
        co_await m_services.payments.queryPaymentStatus(prescriptionNo, true);
    if (!self)
        co_return;
    m_statusQueryInFlight = false;
    Q_EMIT m_statusSettled.fired();
    if (!m_poller->canRefresh() || m_loadInProgress || !m_state.order)
        co_return;
    const bool statusMoved =
        result.prescriptionStatus && *result.prescriptionStatus != m_state.order->status;
    if (result.isPaid() || statusMoved)
        co_await load(true);
}

QCoro::Task<> OrderDetailModel::continuePayment(PaymentDialogs& dialogs) {
    if (!m_state.order || m_state.paying || isOfflineOrder(statusFactsOf(*m_state.order)))
        co_return;
    if (isCorporateOrder(statusFactsOf(*m_state.order))) {
        m_services.feedback.success(QStringLiteral("大客户订单无需线上支付"));
        co_return;
    }
    QPointer<OrderDetailModel> self(this);
    Feedback& feedback = m_services.feedback;
    const OrderDetail order = *m_state.order;
    const BusyFlag busy(this, &OrderDetailState::paying);
    OnlinePaymentRequest request;
    request.mode = OnlinePaymentMode::Order;
    request.targetId = static_cast<double>(order.prescriptionId);
    request.prescriptionNo = order.prescriptionNo;
    request.displayNumber = order.prescriptionNo;
    request.amount = order.totalAmount;
    const bool paid = co_await dialogs.payOnline(request);
    if (!self)
        co_return;
    if (paid) {
        feedback.success(QStringLiteral("支付成功，订单状态已刷新"));
        co_await load(false);
        co_return;
    }
    const PaymentStatusResult status =
        co_await m_services.payments.queryPaymentStatus(order.prescriptionNo);
    if (self && status.isPaid())
        co_await load(true);
}

QCoro::Task<> OrderDetailModel::patientPayment(PaymentDialogs& dialogs) {
    if (!m_state.order || m_state.paying)
        co_return;
    const OrderStatusFacts facts = statusFactsOf(*m_state.order);
    if (isCorporateOrder(facts) || isOfflineOrder(facts))
        co_return;
    QPointer<OrderDetailModel> self(this);
    Feedback& feedback = m_services.feedback;
    const QJsonValue prescriptionId = static_cast<double>(m_state.order->prescriptionId);
    // The flag drops on every way out, also when the screen is gone before the answer.
    const BusyFlag busy(this, &OrderDetailState::paying);
    const std::optional<bool> allowed = co_await m_services.auth.refreshPaymentAuthorization();
    if (!self)
        co_return;
    if (allowed != true) {
        feedback.info(allowed ? QStringLiteral("当前未开通患者支付，请联系管理员授权")
                              : QStringLiteral("暂时无法确认患者支付权限，请检查网络后重试"));
        co_return;
    }
    const bool paid = co_await dialogs.payByPatient(prescriptionId);
    if (!self)
        co_return;
    if (paid)
        feedback.success(QStringLiteral("患者已付款，正在刷新订单"));
    co_await load(true);
}

void OrderDetailModel::refundClosed() {
    m_services.feedback.warning(QStringLiteral("已超过退单申请期限，无法申请退单"));
    Q_EMIT changed(); // the button goes
}

QCoro::Task<> OrderDetailModel::applyRefund() {
    if (!m_state.order || m_state.refunding)
        co_return;
    // The button was drawn earlier; the deadline may have passed since.
    if (!canApplyRefund())
        co_return refundClosed();
    QPointer<OrderDetailModel> self(this);
    Feedback& feedback = m_services.feedback;
    const OrderDetail order = *m_state.order;
    const QString orderNo = order.prescriptionNo.isEmpty() ? order.orderNo : order.prescriptionNo;
    const bool expectOriginal = !isCorporateOrder(statusFactsOf(order));

    ConfirmOptions options;
    options.title = QStringLiteral("确认提交%1申请？")
                        .arg(expectOriginal ? QStringLiteral("退单退款") : QStringLiteral("退单"));
    QStringList lines{QStringLiteral("订单号：") + orderNo,
                      QStringLiteral("患者：") + order.patientName,
                      QStringLiteral("提交后需要后台审核。")};
    if (expectOriginal)
        lines.append(QStringLiteral("审核通过后按实际支付记录原路退款。"));
    options.content = lines.join(u'\n');
    options.confirmText = QStringLiteral("提交申请");
    options.cancelText = QStringLiteral("再想想");
    options.tone = ConfirmTone::Danger;
    options.icon = ConfirmIcon::Warning;
    const bool confirmed = co_await feedback.askConfirm(options);
    if (!self || !confirmed)
        co_return;
    if (!canApplyRefund())
        co_return refundClosed();

    const BusyFlag busy(this, &OrderDetailState::refunding);
    const ServiceResult result = co_await m_services.orders.refundOrder(orderNo);
    if (!self)
        co_return;
    if (!result.success) {
        feedback.error(result.message.isEmpty() ? QStringLiteral("退单申请提交失败")
                                                : result.message);
        co_return;
    }
    const QJsonValue decided = result.data.toObject().value(u"requires_original_refund");
    const bool original = decided.isBool() ? decided.toBool() : expectOriginal;
    feedback.success(original ? QStringLiteral("退单申请已提交，审核通过后将原路退款")
                              : QStringLiteral("退单申请已提交，审核通过后将退单"));
    co_await load(false);
}

QCoro::Task<> OrderDetailModel::startFollowUp() {
    if (!m_state.order || m_state.reordering)
        co_return;
    QPointer<OrderDetailModel> self(this);
    Feedback& feedback = m_services.feedback;
    Router& router = m_services.router;
    DraftStore& drafts = m_services.drafts;
    const OrderDetail shown = *m_state.order;
    const BusyFlag busy(this, &OrderDetailState::reordering);
    const QString routeBefore = router.current().fullPath();
    const Result<std::optional<OrderDetail>> fetched =
        co_await m_services.orders.getReorderDetail(m_reference);
    if (!self || router.current().fullPath() != routeBefore)
        co_return;
    if (!fetched) {
        feedback.error(QStringLiteral("复诊数据加载失败: ") + fetched.error());
        co_return;
    }
    const bool opened = co_await hc::startFollowUp(
        drafts, feedback, router, self, buildReorderData(fetched.value().value_or(shown)));
    if (opened)
        feedback.success(QStringLiteral("复诊数据已加载，请确认后提交"), 2000);
}

} // namespace hc
