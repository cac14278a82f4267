#include "clinic/delegate_payment_flow.h"

#include "clinic/delegate_payment_service.h"
#include "core/clock.h"
#include "core/desktop_operations.h"
#include "window/app_activity.h"

#include <QPointer>

namespace hc {

DelegatePaymentFlow::DelegatePaymentFlow(DelegatePaymentService& service,
                                         DesktopOperations& desktop, AppActivity& activity,
                                         const Clock& clock, QObject* parent)
    : QObject(parent), m_service(service), m_desktop(desktop), m_activity(activity),
      m_clock(clock) {
    m_statusTimer.setSingleShot(true);
    m_statusTimer.setInterval(pollIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { query(false); });
    m_clockTimer.setInterval(clockIntervalMs);
    connect(&m_clockTimer, &QTimer::timeout, this, [this] {
        m_state.now = m_clock.now();
        Q_EMIT changed();
    });
}

DelegatePaymentFlow::~DelegatePaymentFlow() {
    stopAll();
}

bool DelegatePaymentFlow::usable() const {
    return m_state.info && m_state.status == DelegateStatus::Pending &&
           m_state.now < m_state.info->expiresAt;
}

std::optional<QByteArray> DelegatePaymentFlow::qrPicture() const {
    if (!m_state.info)
        return std::nullopt;
    return decodePngDataAddress(m_state.info->qrCode);
}

QString DelegatePaymentFlow::statusLine() const {
    if (!m_state.statusNote.isEmpty())
        return m_state.statusNote;
    switch (m_state.status) {
    case DelegateStatus::Refunded:
        return QStringLiteral("订单已退款，无需再次付款");
    case DelegateStatus::Cancelled:
        return QStringLiteral("订单已取消，此链接不能继续付款");
    case DelegateStatus::Expired:
        return QStringLiteral("链接已过期，请关闭后重新发起患者支付");
    default:
        break;
    }
    if (usable())
        return QStringLiteral("等待患者付款，支付成功后将自动刷新订单");
    return QStringLiteral("链接已到期，正在确认最终支付结果，请勿重复付款");
}

void DelegatePaymentFlow::stopAll() {
    ++m_generation;
    m_statusTimer.stop();
    m_clockTimer.stop();
    if (m_subscription) {
        m_activity.unsubscribe(m_subscription);
        m_subscription = 0;
    }
}

void DelegatePaymentFlow::open(QJsonValue prescriptionId) {
    stopAll();
    m_prescriptionId = std::move(prescriptionId);
    m_state = DelegatePaymentState{};
    m_state.now = m_clock.now();
    m_shown = true;
    m_subscription =
        m_activity.onAppActivityChange([this](bool active) { onActivityChange(active); });
    m_clockTimer.start();
    create(); // runs on by itself
}

void DelegatePaymentFlow::close() {
    if (m_state.saving || !m_shown)
        return;
    stopAll();
    m_shown = false;
    Q_EMIT changed();
    Q_EMIT done(false);
}

void DelegatePaymentFlow::finish() {
    m_state.paidSent = true;
    m_state.status = DelegateStatus::Paid;
    m_state.querying = false;
    stopAll();
    m_shown = false;
    Q_EMIT changed();
    Q_EMIT done(true);
}

void DelegatePaymentFlow::onActivityChange(bool active) {
    m_statusTimer.stop();
    if (active)
        query(false); // runs on by itself
}

QCoro::Task<> DelegatePaymentFlow::create() {
    if (!m_shown || m_state.loading)
        co_return;
    QPointer<DelegatePaymentFlow> self(this);
    m_statusTimer.stop();
    const int generation = ++m_generation;
    m_state.loading = true;
    m_state.noteText.clear();
    m_state.statusNote.clear();
    m_state.qrBroken = false;
    Q_EMIT changed();
    const DelegateAnswer<DelegatePaymentInfo> answer = co_await m_service.create(m_prescriptionId);
    if (!self || !isCurrent(generation))
        co_return;
    m_state.loading = false;
    if (!answer.value) {
        m_state.noteText =
            answer.rejection.value_or(QStringLiteral("获取患者支付信息失败，请检查网络后重试"));
        Q_EMIT changed();
        co_return;
    }
    m_state.info = *answer.value;
    m_state.status = answer.value->status;
    Q_EMIT changed();
    if (m_state.status == DelegateStatus::Paid)
        co_return finish();
    co_await query(false);
}

QCoro::Task<> DelegatePaymentFlow::query(bool manual) {
    if (!m_state.info || m_state.querying || m_state.paidSent || !m_shown ||
        !m_activity.isAppActive())
        co_return;
    QPointer<DelegatePaymentFlow> self(this);
    const int generation = m_generation;
    m_statusTimer.stop();
    m_state.now = m_clock.now();
    m_state.querying = true;
    Q_EMIT changed();
    const DelegateAnswer<DelegateStatus> answer =
        co_await m_service.fetchStatus(m_state.info->token);
    if (!self || !isCurrent(generation))
        co_return;
    if (answer.value == DelegateStatus::Paid)
        co_return finish();
    if (answer.value) {
        m_state.status = *answer.value;
        const bool stillPending = manual && m_state.status == DelegateStatus::Pending;
        m_state.statusNote =
            stillPending ? QStringLiteral("尚未确认付款，正在持续查询，请勿重复付款") : QString();
    } else {
        m_state.statusNote = delegateTexts::unconfirmed();
    }
    m_state.querying = false;
    // A link past its time is still followed while the service reports it pending.
    if (m_activity.isAppActive() && m_state.status == DelegateStatus::Pending && m_shown)
        m_statusTimer.start();
    Q_EMIT changed();
}

QCoro::Task<> DelegatePaymentFlow::copyLink() {
    if (!usable())
        co_return;
    QPointer<DelegatePaymentFlow> self(this);
    const int generation = m_generation;
    const Status copied = co_await m_desktop.copyText(m_state.info->payUrl);
    if (!self || !isCurrent(generation))
        co_return;
    m_state.noteText = copied ? QStringLiteral("支付链接已复制，可发送给患者")
                              : QStringLiteral("复制失败，请展开“查看支付链接”手动复制");
    Q_EMIT changed();
}

QCoro::Task<> DelegatePaymentFlow::savePicture() {
    if (!canSave())
        co_return;
    QPointer<DelegatePaymentFlow> self(this);
    const int generation = m_generation;
    m_state.saving = true;
    Q_EMIT changed();
    const Result<bool> saved = co_await m_desktop.savePngImage(
        *qrPicture(), patientPaymentFileName(m_state.info->sessionNo),
        QStringLiteral("保存患者支付二维码"));
    if (!self)
        co_return;
    m_state.saving = false;
    if (isCurrent(generation)) {
        if (!saved)
            m_state.noteText = QStringLiteral("二维码保存失败，请重试或复制支付链接");
        else
            m_state.noteText = saved.value() ? QStringLiteral("二维码已保存，可发送给患者")
                                             : QStringLiteral("已取消保存，可复制链接发送给患者");
    }
    Q_EMIT changed();
}

void DelegatePaymentFlow::toggleLink() {
    m_state.linkShown = !m_state.linkShown;
    Q_EMIT changed();
}

void DelegatePaymentFlow::markQrBroken() {
    if (m_state.qrBroken)
        return;
    m_state.qrBroken = true;
    Q_EMIT changed();
}

} // namespace hc
