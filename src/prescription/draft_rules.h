#pragma once

#include "prescription/draft_state.h"
#include "prescription/outcome.h"
#include "prescription/prescription_requests.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// What the draft's state implies, apart from the store that changes it.
namespace hc {

bool hasDraft(const DraftState& state);
// Everything is set to price the whole order.
bool canCalculateFull(const DraftState& state);
// The herbs alone can be priced (not in patent mode).
bool canCalculateMedicines(const DraftState& state);
bool isPositiveWhole(double value);

// The form's parameters as the service takes them: the form key, the entered fields, the option.
QJsonObject builtProcessingParams(const DraftState& state);
std::optional<QString> firstProcessingOption(const DosageForm& form);
// The service's form a catalogue key resolves to among the loaded ones; nothing when not offered.
std::optional<DosageForm> resolveDosageForm(const QString& key, const QList<DosageForm>& forms);
// The form as the doctor knows it: the catalogue name of the key (the key itself when the
// catalogue lacks it), else the served form's display name or name; empty without a form.
QString dosageFormName(const DraftDosageForm& form);
// The form name the service is sent: the served form's own name, "中成药" in patent mode.
QString sentDosageFormName(const DraftState& state);
// Why the draft's form cannot be sent as it stands; nothing when it can.
std::optional<QString> dosageFormProblem(const DraftState& state);
// The first rule of the form's one value that the state breaks, for checks after an operation:
// the served form is the one the key resolves to, the option is one the form offers, and the
// parameters carry the key.
std::optional<QString> brokenFormRule(const DraftState& state);

CalculationRequest medicinesOnlyRequest(const DraftState& state);
CalculationRequest fullCalculationRequest(const DraftState& state);
// The herb lines with the names, units and prices a calculation reply gives for their ids.
QList<MedicineItem> pricedLines(const QList<MedicineItem>& lines,
                                const QList<MedicineItem>& replyItems);
QString calculationErrorText(const Failure& failure);

// The first of the checks a submission must pass that fails, as the text the doctor sees.
std::optional<QString> submissionRefusal(const DraftState& state, qint64 signatureId);
Submission buildSubmission(const DraftState& state, const DecoctionParams& decoction,
                           qint64 signatureId, const QString& paymentMethod);

} // namespace hc
