#pragma once

#include "prescription/prescription_submission.h"
#include "ui/screen_dialogs.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace hc {

class DeliveryCard;
class AddressDialog;
class ClinicService;
class ConfirmSheet;
class DelegatePaymentDialog;
class DeliveryPackagingService;
class DetailsCard;
class FeeStrip;
class HerbsCard;
class OnlinePaymentDialog;
class PackagingDialog;
class PackagingRow;
class PatentCard;
class PatientCard;
class PatientDialog;
class PayBar;
class PendingNotice;
class PharmacyReselection;
class PrescriptionFormModel;
class SignatureCard;
class ViewRegistry;
struct RouteLocation;
struct ViewContext;

// "新建处方": the draft as five steps, its dialogs, the price and the submission. The screen stays
// alive while the doctor works elsewhere; it opens again when they come back from a page that is
// not its own medicine or detail editor.
class PrescriptionView : public QWidget, private SubmissionSteps {
    Q_OBJECT
public:
    static constexpr int packagingGuardMs = 250;

    PrescriptionView(const ViewContext& context, const RouteLocation& location,
                     QWidget* parent = nullptr);
    ~PrescriptionView() override;

    PrescriptionFormModel& model() const { return *m_model; }
    SubmissionSteps& steps() { return *this; }
    bool showsContent() const;
    QLabel* progressText() const { return m_progressText; }
    QPushButton* resetButton() const { return m_reset; }
    QWidget* cards() const { return m_cards; }
    PatientCard* patientCard() const { return m_patientCard; }
    DeliveryCard* deliveryCard() const { return m_deliveryCard; }
    HerbsCard* herbsCard() const { return m_herbsCard; }
    DetailsCard* detailsCard() const { return m_detailsCard; }
    PharmacyReselection* pharmacyReselection() const { return m_pharmacy; }
    PatentCard* patentCard() const { return m_patent; }
    PendingNotice* pendingNotice() const { return m_pending; }
    PackagingRow* packagingRow() const { return m_packagingRow; }
    SignatureCard* signatureCard() const { return m_signature; }
    FeeStrip* feeStrip() const { return m_fees; }
    PayBar* payBar() const { return m_payBar; }
    // Shown while an earlier submission of the draft may have created an order.
    QLabel* submissionNotice() const { return m_submissionNotice; }

    // Built on first use over the window; they go with the screen.
    PatientDialog* patientDialog();
    AddressDialog* addressDialog();
    PackagingDialog* packagingDialog();
    ConfirmSheet* confirmSheet();
    OnlinePaymentDialog* onlinePaymentDialog() const;
    DelegatePaymentDialog* delegatePaymentDialog() const;

    void openPatient();
    void openAddress();
    void openPackaging();
    void openMedicines();
    void openDetails();
    void submit();

private:
    QCoro::Task<bool> confirmSheet(SheetFigures figures) override;
    QCoro::Task<std::optional<qint64>> resolveSignature() override;
    QCoro::Task<bool> payOnline(OnlineCharge charge) override;
    QCoro::Task<bool> payByPatient(qint64 orderId) override;
    void openOrder(qint64 orderId) override;
    void openRecords(QString patientName) override;

    QWidget* buildContent();
    void render();
    void onNavigated(const QString& to, const QString& from);

    const ViewContext& m_context;
    PrescriptionFormModel* m_model;
    std::unique_ptr<ClinicService> m_clinics;
    std::unique_ptr<DeliveryPackagingService> m_packagings;
    QLabel* m_progressText;
    QProgressBar* m_progress;
    QPushButton* m_reset;
    QStackedWidget* m_states;
    QWidget* m_cards = nullptr;
    PharmacyReselection* m_pharmacy = nullptr;
    PendingNotice* m_pending = nullptr;
    PatientCard* m_patientCard = nullptr;
    DeliveryCard* m_deliveryCard = nullptr;
    HerbsCard* m_herbsCard = nullptr;
    DetailsCard* m_detailsCard = nullptr;
    PatentCard* m_patent = nullptr;
    PackagingRow* m_packagingRow = nullptr;
    SignatureCard* m_signature = nullptr;
    FeeStrip* m_fees = nullptr;
    PayBar* m_payBar = nullptr;
    QLabel* m_submissionNotice = nullptr;
    QPointer<PatientDialog> m_patientDialog;
    QPointer<AddressDialog> m_addressDialog;
    QPointer<PackagingDialog> m_packagingDialog;
    QPointer<ConfirmSheet> m_sheet;
    QPointer<OnlinePaymentDialog> m_online;
    QPointer<DelegatePaymentDialog> m_delegate;
    qint64 m_packagingOpenedAt = -1;
    ScreenDialogs m_dialogs; // last: the dialogs go before what they show
};

// Puts the form under its route name.
void registerPrescriptionView(ViewRegistry& registry);

} // namespace hc
