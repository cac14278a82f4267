#pragma once

#include "prescription/draft_state.h"
#include "prescription/herb_safety.h"
#include "prescription/prescription_requests.h"
#include "prescription/price_view.h"

#include <QList>
#include <QString>

#include <optional>

namespace hc {

// The screen's own choices that the derivations read.
struct FormChoices {
    QString method = QStringLiteral("wechat"); // "wechat", "alipay" or "delegate"
    double coefficient = 1;                    // the doctor's price coefficient
    bool showRealPrice = false;
    bool submitting = false;
    bool corporate = false;      // the doctor's orders need no payment
    bool patientPayment = false; // the doctor may let the patient pay
};

struct PaymentOption {
    QString method;
    QString label;
};

// What the confirmation sheet shows: the prescription as the body to be sent carries it, and the
// amounts in yuan as the form shows them.
struct SheetFigures {
    QString patientName;
    std::optional<QString> patentName; // patent mode: doses count days
    qsizetype herbCount = 0;
    double doses = 0;
    QString dosageForm;        // the service's form as sent; empty in patent mode
    QString processingOption;  // the option's label, empty without one
    QList<MedicineItem> herbs; // the lines as sent, each with its dosage, unit and note
    QString advice;            // the advice as sent, apart from the herbs' notes
    double medicineFee = 0;
    double processingFee = 0;
    QString packagingName;
    double packagingFee = 0;
    double shippingFee = 0;
    double total = 0;
    // What the payment will ask for, when the coefficient makes the shown total differ from it.
    std::optional<double> chargedTotal;
    bool corporate = false;
    QString confirmText;
    QList<HerbSafetyFinding> safety; // the herb safety findings the doctor sees before confirming
};

// The label of a processing option of the form, else its key; empty without an option.
QString processingOptionLabel(const std::optional<DosageForm>& form, const QString& key);

// Everything the prescription form derives from the draft and its own choices. A snapshot: build
// a new one after any change.
class PrescriptionForm {
public:
    static constexpr int stepCount = 5;

    PrescriptionForm(const DraftState& draft, FormChoices choices);

    const DraftState& draft() const { return m_draft; }
    const FormChoices& choices() const { return m_choices; }

    bool patentMode() const { return m_draft.middlePatent.has_value(); }
    bool signedDraft() const;
    // Steps 1-5: patient, address, herbs, details, signature.
    QList<bool> steps() const;
    int completedSteps() const;
    QString progressText() const;

    bool usageChosen() const;
    bool dosesValid() const;
    bool ready() const;
    bool submitEnabled() const;
    QString submitLabel() const;
    // The pay bar's line while the form is not ready; empty once it is.
    QString payHint() const;
    QList<PaymentOption> paymentOptions() const;

    PriceView priceView() const;
    std::optional<PriceView::Components> shownAmounts() const;
    std::optional<double> shownMedicineFee() const;
    std::optional<double> shownShippingFee() const;
    double packagingFee() const;
    // The service's processing fee includes the packaging fee; the form shows it apart.
    std::optional<double> shownProcessingFee() const;
    // The sheet for the body about to be sent; nothing while no price of the whole order is known.
    std::optional<SheetFigures> sheet(const Submission& body) const;

private:
    bool detailsComplete() const;
    bool herbsDone() const;

    const DraftState& m_draft;
    FormChoices m_choices;
};

} // namespace hc
