#pragma once

#include "prescription/prescription_form.h"

#include <QCoroTask>
#include <QObject>

namespace hc {

class AuthStore;
class DraftStore;
class Feedback;
class PrescriptionSubmission;
class PriceMultiplierStore;
class SubmissionSteps;

// The prescription screen's own state and actions beside the draft: the payment method, the
// real-price toggle, the doctor's coefficient, whether the screen has loaded, opening, resetting
// and submitting.
class PrescriptionFormModel : public QObject {
    Q_OBJECT
public:
    PrescriptionFormModel(DraftStore& store, AuthStore& auth, PriceMultiplierStore& multiplier,
                          Feedback& feedback, QObject* parent = nullptr);

    DraftStore& store() const { return m_store; }
    PrescriptionSubmission& submission() const { return *m_submission; }
    FormChoices choices() const;
    // A snapshot of the derivations; build it again after changed().
    PrescriptionForm form() const { return PrescriptionForm(draftState(), choices()); }
    bool loaded() const { return m_loaded; }
    // The content shows a spinner instead.
    bool waiting() const;
    bool submitting() const;

    void setMethod(const QString& method);
    void toggleRealPrice();

    // Refreshes the doctor's rights, loads the draft's lists and the signatures, then the
    // coefficient without waiting.
    QCoro::Task<> open();
    // Coming back from another page that is not one of the form's own: the signature goes and
    // the screen opens again.
    QCoro::Task<> reopen();
    // "重置", after the doctor confirms.
    QCoro::Task<> reset();
    QCoro::Task<> submit(SubmissionSteps& steps);

Q_SIGNALS:
    void changed();

private:
    const DraftState& draftState() const;

    DraftStore& m_store;
    AuthStore& m_auth;
    PriceMultiplierStore& m_multiplier;
    Feedback& m_feedback;
    PrescriptionSubmission* m_submission;
    QString m_method = QStringLiteral("wechat");
    bool m_showRealPrice = false;
    bool m_loaded = false;
};

} // namespace hc
