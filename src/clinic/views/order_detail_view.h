#pragma once

#include "clinic/order_detail_model.h"
#include "clinic/sheet_layout.h"
#include "clinic/views/paper_dialog.h"
#include "ui/screen_dialogs.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class AppActivity;
class ColourTag;
class DelegatePaymentDialog;
class ImageViewer;
class OnlinePaymentDialog;
class ProcessThumb;
class StatePage;
class SheetPrinter;
class SubPageHeader;
class ViewRegistry;
struct ViewContext;

// "处方详情": one order in full, with its payment, refund, print and follow-up actions. While the
// order is unpaid and the window in use, the screen watches the payment and reloads itself.
class OrderDetailView : public QWidget, private PaymentDialogs {
    Q_OBJECT
public:
    OrderDetailView(const ViewContext& context, const QString& reference,
                    QWidget* parent = nullptr);
    ~OrderDetailView() override;

    OrderDetailModel& model() { return *m_model; }
    SheetPrinter& printer() { return *m_printer; }
    ColourTag* statusPill() const { return m_pill; }
    ColourTag* statusBadge() const { return m_badge; }
    QStackedWidget* states() const { return m_states; }
    StatePage* errorPage() const { return m_error; }
    QWidget* contentPage() const { return m_content; }
    QLabel* paymentNotice() const { return m_notice; }
    QPushButton* payButton() const { return m_pay; }
    QPushButton* patientPayButton() const { return m_patientPay; }
    QPushButton* refundButton() const { return m_refund; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* followUpButton() const { return m_followUp; }
    ImageViewer* imageViewer();
    PaperDialog* paperDialog();
    const QList<ProcessThumb*>& thumbs() const { return m_thumbs; }
    bool printing() const { return m_printing; }

    void openImage(const QString& address);
    void openPaperDialog();
    QCoro::Task<> runSheet(PaperDialog::Action action, SheetPaper paper);

private:
    QCoro::Task<bool> payOnline(OnlinePaymentRequest request) override;
    QCoro::Task<bool> payByPatient(QJsonValue prescriptionId) override;

    QWidget* buildContent();
    QWidget* buildStatusCard();
    void render();
    void renderCards();
    void renderActions();
    void updateOverlay();
    void setPrinting(bool printing);
    QCoro::Task<> loadPicture(QString address);

    const ViewContext& m_context;
    std::unique_ptr<AppActivity> m_ownActivity;
    OrderDetailModel* m_model = nullptr;
    std::unique_ptr<SheetPrinter> m_printer;
    SubPageHeader* m_header = nullptr;
    ColourTag* m_pill = nullptr;
    QStackedWidget* m_states = nullptr;
    StatePage* m_error = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_mainColumn = nullptr;
    QVBoxLayout* m_sideCards = nullptr;
    ColourTag* m_badge = nullptr;
    QLabel* m_review = nullptr;
    QLabel* m_notice = nullptr;
    QPushButton* m_pay = nullptr;
    QPushButton* m_patientPay = nullptr;
    QPushButton* m_refund = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_followUp = nullptr;
    ImageViewer* m_viewer = nullptr;
    PaperDialog* m_paper = nullptr;
    OnlinePaymentDialog* m_online = nullptr;
    DelegatePaymentDialog* m_delegate = nullptr;
    QList<ProcessThumb*> m_thumbs;
    QHash<QString, QImage> m_pictures;
    QSet<QString> m_failedPictures;
    SheetPaper m_sheetPaper = SheetPaper::A4;
    bool m_printing = false;
    int m_shownRevision = -1;
    // Last: the dialogs go before anything of the screen they show.
    ScreenDialogs m_dialogs;
};

// Puts the screen under its route name.
void registerOrderDetailView(ViewRegistry& registry);

} // namespace hc
