#pragma once

#include "clinic/online_payment_flow.h"
#include "ui/base_modal.h"

#include <QCoroTask>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace hc {

class BusyButton;
class DesktopOperations;
class PaymentBadge;
class QrPicture;
class Spinner;
struct ViewContext;

// The doctor pays an order online: WeChat Pay by a QR code shown here, or Alipay in the system
// browser. Open it with start() or run(); it closes itself when a status answer says paid
// (paid()) or when the doctor chooses "稍后支付" (cancelled()). It has no close button, and
// Escape and the backdrop do nothing: leaving is a decision.
class OnlinePaymentDialog : public BaseModal {
    Q_OBJECT
public:
    OnlinePaymentDialog(const ViewContext& context, QWidget* host);
    ~OnlinePaymentDialog() override;

    void start(OnlinePaymentRequest request);
    // Opens and waits: true when paid, false when the doctor left.
    QCoro::Task<bool> run(OnlinePaymentRequest request);

    OnlinePaymentFlow& flow() { return *m_flow; }
    BusyButton* mainButton() const { return m_main; }
    QPushButton* laterButton() const { return m_later; }
    QPushButton* reopenButton() const { return m_reopen; }
    QPushButton* switchButton() const { return m_switch; }
    QPushButton* methodButton(PaymentMethod method) const;
    QrPicture* qrPicture() const { return m_qr; }
    QLabel* messageLabel() const { return m_messageText; }

Q_SIGNALS:
    void paid();
    void cancelled();
    void finished(bool paid);

private:
    void buildBody();
    void buildFooter();
    void render();
    void renderQr();
    void renderMessage();
    void finish(bool paid);
    void pressMain();

    std::unique_ptr<DesktopOperations> m_ownDesktop;
    std::unique_ptr<OnlinePaymentFlow> m_flow;
    PaymentBadge* m_badge;
    QLabel* m_numberCaption = nullptr;
    QLabel* m_numberValue = nullptr;
    QLabel* m_amountCaption = nullptr;
    QLabel* m_amountValue = nullptr;
    QWidget* m_methods = nullptr;
    QPushButton* m_alipayChoice = nullptr;
    QPushButton* m_wechatChoice = nullptr;
    QFrame* m_qrCard = nullptr;
    QrPicture* m_qr = nullptr;
    QLabel* m_qrCaption = nullptr;
    QLabel* m_qrBroken = nullptr;
    QFrame* m_message = nullptr;
    QLabel* m_messageIcon = nullptr;
    Spinner* m_messageSpinner = nullptr;
    QLabel* m_messageText = nullptr;
    QPushButton* m_switch = nullptr;
    QPushButton* m_later = nullptr;
    QPushButton* m_reopen = nullptr;
    BusyButton* m_main = nullptr;
    QString m_shownQr;
    bool m_lastPaid = false;
};

} // namespace hc
