#include "prescription/prescription_form.h"

#include "prescription/dosage_form_catalogue.h"
#include "prescription/draft_rules.h"
#include "prescription/medicine_item.h"
#include "prescription/money.h"
#include "prescription/signature_points.h"
#include "prescription/usage_lines.h"

#include <cmath>

namespace hc {

namespace {

bool positiveWhole(double value) {
    return std::isfinite(value) && value > 0 && std::floor(value) == value;
}

} // namespace

QString processingOptionLabel(const std::optional<DosageForm>& form, const QString& key) {
    if (key.isEmpty())
        return QString();
    const QString label =
        form ? form->processingOptions.value(key).toObject().value(u"label").toString() : QString();
    return label.isEmpty() ? key : label;
}

PrescriptionForm::PrescriptionForm(const DraftState& draft, FormChoices choices)
    : m_draft(draft), m_choices(std::move(choices)) {}

bool PrescriptionForm::signedDraft() const {
    return m_draft.selectedSignatureId.has_value() || hasInk(m_draft.signaturePoints);
}

bool PrescriptionForm::herbsDone() const {
    return patentMode() || !m_draft.selectedMedicines.isEmpty();
}

bool PrescriptionForm::detailsComplete() const {
    const double doses = m_draft.doses;
    if (const auto& patent = m_draft.middlePatent) {
        if (!(std::isfinite(doses) && doses > 0) || doses > patent->maxDays)
            return false;
        if (patent->stepDays <= 0)
            return true;
        const double steps = doses / patent->stepDays;
        return std::floor(steps) == steps;
    }
    const auto& form = m_draft.dosageForm.served;
    if (!form || !usageChosen() || m_draft.selectedMedicines.isEmpty())
        return false;
    const bool optionDone =
        form->processingOptions.isEmpty() || m_draft.selectedProcessingOption.has_value();
    return optionDone && std::isfinite(doses) && doses > 0;
}

QList<bool> PrescriptionForm::steps() const {
    return {m_draft.patientInfo.has_value(), m_draft.selectedAddress.has_value(), herbsDone(),
            detailsComplete(), signedDraft()};
}

int PrescriptionForm::completedSteps() const {
    int done = 0;
    for (const bool step : steps())
        done += step ? 1 : 0;
    return done;
}

QString PrescriptionForm::progressText() const {
    return QStringLiteral("%1/%2 已完成").arg(completedSteps()).arg(stepCount);
}

bool PrescriptionForm::usageChosen() const {
    if (patentMode())
        return true;
    const UsageLines usage = parseUsageLines(m_draft.medicalAdvice);
    return usage.decoctionMethod.has_value() && usage.usageFrequency.has_value();
}

bool PrescriptionForm::dosesValid() const {
    return patentMode() || positiveWhole(m_draft.doses);
}

bool PrescriptionForm::ready() const {
    if (!usageChosen() || !dosesValid() || !m_draft.patientInfo || !m_draft.selectedAddress ||
        !m_draft.selectedPharmacy || m_draft.packagingNeedsSelection || !herbsDone())
        return false;
    return patentMode() ? detailsComplete() : m_draft.dosageForm.served.has_value();
}

bool PrescriptionForm::submitEnabled() const {
    return ready() && m_draft.calculation.has_value() && !m_draft.isCalculating &&
           !m_choices.submitting;
}

QString PrescriptionForm::submitLabel() const {
    if (m_choices.submitting)
        return QStringLiteral("正在提交…");
    if (m_choices.corporate)
        return QStringLiteral("提交处方（免支付）");
    if (m_choices.method == u"delegate")
        return QStringLiteral("提交并发送给患者付款");
    return QStringLiteral("提交处方订单");
}

QString PrescriptionForm::payHint() const {
    if (ready())
        return {};
    if (!herbsDone())
        return QStringLiteral("请先完善以上信息");
    if (!dosesValid())
        return QStringLiteral("请在开方详情中填写付数");
    if (!usageChosen())
        return QStringLiteral("请在开方详情选择服用方式和服用次数");
    if (const auto problem = dosageFormProblem(m_draft))
        return *problem;
    return QStringLiteral("请先完善以上信息");
}

QList<PaymentOption> PrescriptionForm::paymentOptions() const {
    QList<PaymentOption> options;
    if (m_choices.patientPayment)
        options.append({QStringLiteral("delegate"), QStringLiteral("患者支付")});
    options.append({QStringLiteral("wechat"), QStringLiteral("微信支付")});
    options.append({QStringLiteral("alipay"), QStringLiteral("支付宝")});
    return options;
}

PriceView PrescriptionForm::priceView() const {
    std::optional<double> multiplier;
    if (m_draft.calculation)
        multiplier = m_draft.calculation->priceMultiplier;
    else if (m_draft.medicineCalculation)
        multiplier = m_draft.medicineCalculation->priceMultiplier;
    const bool usable = multiplier && std::isfinite(*multiplier) && *multiplier > 0;
    return PriceView(usable ? *multiplier : m_choices.coefficient, m_choices.showRealPrice);
}

std::optional<PriceView::Components> PrescriptionForm::shownAmounts() const {
    const auto& calculation = m_draft.calculation;
    if (!calculation)
        return std::nullopt;
    return priceView().components(calculation->totalAmount, calculation->medicineTotal,
                                  calculation->processingFee, calculation->shippingFee);
}

std::optional<double> PrescriptionForm::shownMedicineFee() const {
    if (const auto amounts = shownAmounts())
        return amounts->medicineTotal;
    if (const auto& medicines = m_draft.medicineCalculation) {
        return priceView()
            .components(medicines->medicineTotal, medicines->medicineTotal, 0, 0)
            .medicineTotal;
    }
    return std::nullopt;
}

std::optional<double> PrescriptionForm::shownShippingFee() const {
    if (const auto amounts = shownAmounts())
        return amounts->shippingFee;
    return std::nullopt;
}

double PrescriptionForm::packagingFee() const {
    return m_draft.calculation ? m_draft.calculation->deliveryPackagingFee : 0;
}

std::optional<double> PrescriptionForm::shownProcessingFee() const {
    const auto amounts = shownAmounts();
    if (!amounts)
        return std::nullopt;
    return money::toYuan(money::toCents(amounts->processingFee) - money::toCents(packagingFee()));
}

std::optional<SheetFigures> PrescriptionForm::sheet(const Submission& body) const {
    const auto amounts = shownAmounts();
    if (!amounts)
        return std::nullopt;
    SheetFigures figures;
    figures.patientName = body.patientInfo.name.trimmed();
    if (figures.patientName.isEmpty())
        figures.patientName = QStringLiteral("-");
    if (m_draft.middlePatent)
        figures.patentName = m_draft.middlePatent->name;
    figures.herbCount = body.medicines.size();
    figures.doses = body.doses;
    if (!body.middlePatentId) {
        // The form as sent, read by its name: a known key is never shown.
        figures.dosageForm = dosageFormName(body.dosageForm);
        figures.herbs = body.medicines;
        figures.processingOption =
            processingOptionLabel(m_draft.dosageForm.served,
                                  body.processingParams.value(u"processing_option").toString());
    }
    figures.advice = body.medicalAdvice.trimmed();
    figures.medicineFee = amounts->medicineTotal;
    // The shown processing fee already leaves the packaging fee out; taking it off again would
    // make the sheet's lines fall short of its total.
    figures.processingFee = shownProcessingFee().value_or(0);
    figures.packagingName = m_draft.deliveryPackaging.name;
    figures.packagingFee = packagingFee();
    figures.shippingFee = amounts->shippingFee;
    figures.total = amounts->total;
    if (priceView().coefficient() != 1 && !m_choices.corporate)
        figures.chargedTotal = m_draft.calculation->totalAmount;
    figures.corporate = m_choices.corporate;
    figures.safety = checkHerbSafety(body.medicines, std::optional<PatientInfo>(body.patientInfo),
                                     body.dosageForm);
    if (m_choices.corporate)
        figures.confirmText = QStringLiteral("确认提交");
    else if (m_choices.method == u"delegate")
        figures.confirmText = QStringLiteral("确认并生成支付链接");
    else
        figures.confirmText = QStringLiteral("确认并支付");
    return figures;
}

} // namespace hc
