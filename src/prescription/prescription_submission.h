#pragma once

#include "core/feedback.h"
#include "prescription/prescription_form.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace hc {

class AuthStore;
class DraftStore;
class Feedback;

// The online payment the doctor makes right after submitting.
struct OnlineCharge {
    qint64 orderId = 0;
    double amount = 0; // the priced total
    QString method;    // "wechat" or "alipay"
};

// What the submission asks of the screen: the sheet, the signature and the payment dialogs, and
// where the finished order is shown. Each dialog opens, waits and answers.
class SubmissionSteps {
public:
    virtual ~SubmissionSteps() = default;
    // True when the doctor confirms.
    virtual QCoro::Task<bool> confirmSheet(SheetFigures figures) = 0;
    // The signature id to submit with; nothing (after the screen's own notice) stops.
    virtual QCoro::Task<std::optional<qint64>> resolveSignature() = 0;
    // True when paid.
    virtual QCoro::Task<bool> payOnline(OnlineCharge charge) = 0;
    virtual QCoro::Task<bool> payByPatient(qint64 orderId) = 0;
    virtual void openOrder(qint64 orderId) = 0;
    // "开方记录", narrowed to the patient where it can be.
    virtual void openRecords(QString patientName) = 0;
};

// The question before sending again a draft whose earlier submission, started at the given time,
// may have created an order. Only its confirm button ("仍要提交") sends.
ConfirmOptions resendQuestion(qint64 startedAtMs);

// Submitting the prescription: the checks, the confirmation sheet, the signature, the order, and
// then no payment, the patient's payment or the doctor's own. Only one runs at a time; the
// submitting flag and the busy overlay end on every way out, the owner's end included. An
// outcome that stays unknown takes the doctor to the records, and the draft, kept and marked, is
// sent again only after the doctor confirms.
class PrescriptionSubmission : public QObject {
    Q_OBJECT
public:
    static constexpr int corporateNoticeMs = 3000;
    static constexpr int defaultFollowUpDelayMs = 1500;

    PrescriptionSubmission(DraftStore& store, AuthStore& auth, Feedback& feedback,
                           QObject* parent = nullptr);

    bool submitting() const { return m_submitting; }
    // The corporate order's second notice comes this long after the first.
    void setFollowUpDelay(int ms) { m_followUpDelayMs = ms; }

    // The screen's choices as they stand when the doctor presses submit.
    QCoro::Task<> submit(FormChoices choices, SubmissionSteps& steps);

Q_SIGNALS:
    void submittingChanged(bool submitting);
    // The patient-payment right is gone: the method goes back to WeChat Pay.
    void patientPaymentWithdrawn();

private:
    class Flag;
    // Everything after the checks, with the flag raised.
    QCoro::Task<> run(FormChoices choices, SubmissionSteps& steps);
    QCoro::Task<> noPayment(qint64 orderId);
    QCoro::Task<> patientPays(qint64 orderId, SubmissionSteps& steps);
    QCoro::Task<> doctorPays(qint64 orderId, std::optional<double> amount, QString method,
                             std::optional<PriceCalculation> priced, SubmissionSteps& steps);
    void setSubmitting(bool submitting);
    bool refused(const FormChoices& choices);

    DraftStore& m_store;
    AuthStore& m_auth;
    Feedback& m_feedback;
    bool m_submitting = false;
    int m_followUpDelayMs = defaultFollowUpDelayMs;
};

} // namespace hc
