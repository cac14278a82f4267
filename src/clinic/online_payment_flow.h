#pragma once

#include "clinic/payment_records.h"
#include "core/async.h"

#include <QJsonValue>
#include <QObject>

#include <QTimer>
#include <optional>

#include <memory>

namespace hc {

class DesktopOperations;
class Feedback;
class PaymentService;

enum class OnlinePaymentMode {
    Prescription, // right after a new prescription was submitted
    Order,        // continuing an unpaid order
    Mall,         // a cash order of the points mall
};

// What the caller hands the online payment.
struct OnlinePaymentRequest {
    OnlinePaymentMode mode = OnlinePaymentMode::Prescription;
    QJsonValue targetId;    // the prescription id, or the mall order id in mode Mall
    QString prescriptionNo; // mode Order
    QString displayNumber;
    double amount = 0; // what the caller expects to be paid
    PaymentMethod initialMethod = PaymentMethod::Wechat;
};

struct OnlinePaymentState {
    PaymentMethod method = PaymentMethod::Wechat;
    bool busy = false;
    bool started = false; // a payment was created and is shown
    bool resumeRequired = false;
    QString errorText;
    QString payUrl;
    QString qrImage;
    bool qrBroken = false;
    std::optional<double> createdAmount;
    QString paymentNo;
    bool paidSent = false;
};

// The online payment: creates the payment, shows the code or opens the cashier, and watches the
// status every 3 seconds until a status answer says paid. Every answer that belongs to an earlier
// generation (opening, closing, creating, finishing) is dropped.
class OnlinePaymentFlow : public QObject {
    Q_OBJECT
public:
    static constexpr int watchIntervalMs = 3000;

    OnlinePaymentFlow(PaymentService& service, DesktopOperations& desktop, Feedback& feedback,
                      QObject* parent = nullptr);
    ~OnlinePaymentFlow() override;

    void open(OnlinePaymentRequest request);
    void close();

    const OnlinePaymentRequest& request() const { return m_request; }
    const OnlinePaymentState& state() const { return m_state; }
    bool isShown() const { return m_shown; }
    // The watch's next tick; it runs only while nothing is in flight for it.
    const QTimer& watchTimer() const { return m_watch; }

    // The main button before a payment is shown: "生成二维码", "去支付" or the resume button.
    QCoro::Task<> pressMain();
    // "我已支付".
    QCoro::Task<> confirmPaid();
    // "换用…" (mode Order, once started).
    QCoro::Task<> switchMethod();
    // "重新打开": the cashier again.
    QCoro::Task<> reopenCashier();
    // The method buttons (modes Order and Mall, before a payment is shown).
    void chooseMethod(PaymentMethod method);
    // "稍后支付".
    void later();
    // The code picture could not be shown.
    void markQrBroken();

Q_SIGNALS:
    void changed();
    void paid();
    void cancelled();

private:
    QCoro::Task<> create(bool replacePending);
    QCoro::Task<PaymentCreateResult> createCall(bool replacePending);
    QCoro::Task<PaymentStatusResult> statusQuery();
    QCoro::Task<PaymentStatusResult> syncCall();
    // Syncs with the provider, then reads the status unless the sync already says paid.
    // Nothing when the flow moved on (or went away) meanwhile.
    struct Checked {
        PaymentStatusResult synced;
        PaymentStatusResult queried;
        bool paid = false;
    };
    QCoro::Task<std::optional<Checked>> syncThenQuery(int generation);
    QCoro::Task<> watchTick();
    void startWatch();
    void sendPaid();
    void fail(const QString& text);
    bool isCurrent(int generation) const { return generation == m_generation; }
    bool inMode(OnlinePaymentMode mode) const { return m_request.mode == mode; }

    PaymentService& m_service;
    DesktopOperations& m_desktop;
    Feedback& m_feedback;
    OnlinePaymentRequest m_request;
    OnlinePaymentState m_state;
    bool m_shown = false;
    int m_generation = 0;
    QTimer m_watch;
    // Status queries of one generation share the one in flight.
    std::unique_ptr<SharedTask<PaymentStatusResult>> m_query;
    int m_queryGeneration = -1;
};

} // namespace hc
