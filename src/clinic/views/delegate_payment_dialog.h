#pragma once

#include "clinic/delegate_payment_flow.h"
#include "ui/base_modal.h"

#include <QCoroTask>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace hc {

class AppActivity;
class DesktopOperations;
class QrPicture;
struct ViewContext;

// The doctor hands the payment of an order to the patient: a link and its QR picture to copy or
// save and send on. The dialog follows the payment while the window is in use and closes itself
// with done(true) when it is paid, or done(false) when the doctor closes it.
class DelegatePaymentDialog : public BaseModal {
    Q_OBJECT
public:
    DelegatePaymentDialog(const ViewContext& context, QWidget* host);
    ~DelegatePaymentDialog() override;

    void start(QJsonValue prescriptionId);
    // Opens and waits: true when paid.
    QCoro::Task<bool> run(QJsonValue prescriptionId);

    DelegatePaymentFlow& flow() { return *m_flow; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* closeButton() const { return m_close; }
    QToolButton* linkToggle() const { return m_linkToggle; }

Q_SIGNALS:
    void done(bool paid);

private:
    QWidget* buildLoadingPage();
    QWidget* buildFailedPage();
    QWidget* buildInfoPage();
    void buildFooter();
    void render();
    void renderInfo();
    void renderQr(bool usable);
    void finish(bool paid);
    void toggleLink();

    std::unique_ptr<DesktopOperations> m_ownDesktop;
    std::unique_ptr<AppActivity> m_ownActivity;
    std::unique_ptr<DelegatePaymentFlow> m_flow;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_failedPage = nullptr;
    QWidget* m_infoPage = nullptr;
    QLabel* m_failedText = nullptr;
    QLabel* m_amountCaption = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_prescriptionNo = nullptr;
    QFrame* m_qrCard = nullptr;
    QrPicture* m_qr = nullptr;
    QLabel* m_qrUnavailable = nullptr;
    QLabel* m_expiry = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_statusIcon = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_noteText = nullptr;
    QToolButton* m_linkToggle = nullptr;
    QLabel* m_link = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_close = nullptr;
    QString m_shownQr;
    bool m_qrShown = false;
    bool m_lastPaid = false;
};

} // namespace hc
