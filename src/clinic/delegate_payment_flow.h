#pragma once

#include "clinic/delegate_payment.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QTimer>

#include <optional>

namespace hc {

class AppActivity;
class Clock;
class DelegatePaymentService;
class DesktopOperations;

struct DelegatePaymentState {
    std::optional<DelegatePaymentInfo> info;
    bool loading = false;
    bool querying = false;
    bool saving = false;
    DelegateStatus status = DelegateStatus::Pending;
    QString noteText;
    QString statusNote;
    bool linkShown = false;
    bool qrBroken = false;
    QDateTime now;
    bool paidSent = false;
};

// Handing the payment to the patient: fetches the link, lets the doctor copy it or save its QR
// picture, and follows the payment every 5 seconds while the window is in use and the dialog is
// shown. Only the answer `paid` finishes it as paid.
class DelegatePaymentFlow : public QObject {
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 5000;
    static constexpr int clockIntervalMs = 5000;

    DelegatePaymentFlow(DelegatePaymentService& service, DesktopOperations& desktop,
                        AppActivity& activity, const Clock& clock, QObject* parent = nullptr);
    ~DelegatePaymentFlow() override;

    void open(QJsonValue prescriptionId);
    // "关闭" or the close button; ignored while a picture is being saved.
    void close();

    const DelegatePaymentState& state() const { return m_state; }
    bool isShown() const { return m_shown; }
    // Pending, not past its expiry time.
    bool usable() const;
    // The decoded QR picture when the code passes the PNG check.
    std::optional<QByteArray> qrPicture() const;
    bool canSave() const { return usable() && qrPicture() && !m_state.saving; }
    // The line under the buttons: the note of the last query, else what the status means.
    QString statusLine() const;

    const QTimer& statusTimer() const { return m_statusTimer; }
    const QTimer& clockTimer() const { return m_clockTimer; }

    QCoro::Task<> create();
    // A status query; `manual` for "刷新支付状态".
    QCoro::Task<> query(bool manual);
    // "复制链接".
    QCoro::Task<> copyLink();
    // "保存图片".
    QCoro::Task<> savePicture();
    void toggleLink();
    void markQrBroken();

Q_SIGNALS:
    void changed();
    // Paid, or closed by the doctor without payment.
    void done(bool paid);

private:
    void onActivityChange(bool active);
    void finish();
    void stopAll();
    bool isCurrent(int generation) const { return generation == m_generation; }

    DelegatePaymentService& m_service;
    DesktopOperations& m_desktop;
    AppActivity& m_activity;
    const Clock& m_clock;
    QJsonValue m_prescriptionId;
    DelegatePaymentState m_state;
    bool m_shown = false;
    int m_generation = 0;
    int m_subscription = 0;
    QTimer m_statusTimer;
    QTimer m_clockTimer;
};

} // namespace hc
