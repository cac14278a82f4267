#pragma once

#include "clinic/online_payment_flow.h"
#include "clinic/order_detail.h"
#include "clinic/order_process.h"
#include "clinic/payment_records.h"
#include "core/async.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <optional>

namespace hc {

class AppActivity;
class AuthStore;
class DraftStore;
class Feedback;
class ForegroundPoller;
class OrderService;
class PaymentService;
class Router;

// The payment dialogs, opened by the screen: each opens, waits and answers whether it was paid.
class PaymentDialogs {
public:
    virtual ~PaymentDialogs() = default;
    virtual QCoro::Task<bool> payOnline(OnlinePaymentRequest request) = 0;
    virtual QCoro::Task<bool> payByPatient(QJsonValue prescriptionId) = 0;
};

struct OrderDetailState {
    std::optional<OrderDetail> order;
    QList<ProcessStep> steps;
    std::optional<LogisticsInfo> logistics;
    bool loading = true;
    std::optional<QString> error;
    bool paying = false;
    bool refunding = false;
    bool reordering = false;
};

// One order on the order detail screen: its loads, the payment watch while it is unpaid and the
// doctor's actions on it. Only one load runs at a time; automatic (silent) reloads never replace
// the order with nothing or with another order, and fail without a word.
class OrderDetailModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        OrderService& orders;
        PaymentService& payments;
        AuthStore& auth;
        DraftStore& drafts;
        Feedback& feedback;
        Router& router;
        AppActivity& activity;
        const Clock& clock;
    };

    OrderDetailModel(Services services, QString reference, QObject* parent = nullptr);
    ~OrderDetailModel() override;

    const QString& reference() const { return m_reference; }
    const OrderDetailState& state() const { return m_state; }
    // Goes up whenever the order, its steps or its delivery were replaced.
    int revision() const { return m_revision; }
    ForegroundPoller& poller() { return *m_poller; }
    bool loadInProgress() const { return m_loadInProgress; }
    bool statusQueryInFlight() const { return m_statusQueryInFlight; }
    // The payment watch is wanted: an unpaid order that is not a corporate one.
    bool watchEnabled() const;
    bool canApplyRefund() const;
    bool canPayOnline() const;

    // Any dialog, the viewer or a confirmation over the screen stops the watch.
    void setOverlayOpen(bool open);
    // The screen was shown: refresh the payment right in the background, start the watch, load.
    void show();
    QCoro::Task<> load(bool silent);
    // One tick of the payment watch.
    QCoro::Task<> watchTick();

    // "继续支付", "患者支付", "申请退单", "复诊".
    QCoro::Task<> continuePayment(PaymentDialogs& dialogs);
    QCoro::Task<> patientPayment(PaymentDialogs& dialogs);
    QCoro::Task<> applyRefund();
    QCoro::Task<> startFollowUp();

Q_SIGNALS:
    void changed();

private:
    class BusyFlag;

    void updatePoller();
    bool overlayOpen() const;
    // The refund deadline passed while the screen was open.
    void refundClosed();

    Services m_services;
    QString m_reference;
    OrderDetailState m_state;
    ForegroundPoller* m_poller;
    Notifier m_statusSettled;
    bool m_statusQueryInFlight = false;
    bool m_overlayOpen = false;
    bool m_loadInProgress = false;
    int m_revision = 0;
};

} // namespace hc
