#include "prescription/draft_rules.h"

#include "prescription/detail_editor_forms.h"
#include "prescription/dosage_form_catalogue.h"
#include "prescription/usage_lines.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

bool patentDaysValid(double days, const MiddlePatent& patent) {
    return days > 0 && days <= patent.maxDays && patent.stepDays > 0 &&
           std::fmod(days, patent.stepDays) == 0;
}

} // namespace

bool isPositiveWhole(double value) {
    return std::isfinite(value) && value > 0 && std::trunc(value) == value;
}

bool hasDraft(const DraftState& state) {
    const bool hasInk = std::any_of(state.signaturePoints.cbegin(), state.signaturePoints.cend(),
                                    [](const auto& point) { return point.has_value(); });
    return state.patientInfo || !state.selectedMedicines.isEmpty() ||
           !state.pendingOcrMedicines.isEmpty() || !isBlank(state.medicalAdvice) ||
           !isBlank(state.prescriptionNote) || hasInk || state.selectedSignatureId;
}

bool canCalculateFull(const DraftState& state) {
    if (state.packagingNeedsSelection || !state.selectedPharmacy || !state.selectedAddress)
        return false;
    if (state.middlePatent)
        return patentDaysValid(state.doses, *state.middlePatent);
    return !state.selectedMedicines.isEmpty() && isPositiveWhole(state.doses) &&
           state.dosageForm.served.has_value();
}

bool canCalculateMedicines(const DraftState& state) {
    return !state.middlePatent && state.selectedPharmacy && !state.selectedMedicines.isEmpty() &&
           isPositiveWhole(state.doses);
}

QJsonObject builtProcessingParams(const DraftState& state) {
    QJsonObject params;
    if (state.dosageForm.key)
        params.insert(QStringLiteral("dosage_form"), *state.dosageForm.key);
    for (auto it = state.processingParams.constBegin(); it != state.processingParams.constEnd();
         ++it)
        params.insert(it.key(), it.value());
    if (state.selectedProcessingOption)
        params.insert(QStringLiteral("processing_option"), *state.selectedProcessingOption);
    return params;
}

std::optional<QString> firstProcessingOption(const DosageForm& form) {
    if (form.processingOptionKeys.isEmpty())
        return std::nullopt;
    return form.processingOptionKeys.first();
}

std::optional<DosageForm> resolveDosageForm(const QString& key, const QList<DosageForm>& forms) {
    const auto index = matchServiceDosageForm(key, forms);
    return index ? std::optional<DosageForm>(forms.at(*index)) : std::nullopt;
}

QString dosageFormName(const DraftDosageForm& form) {
    if (form.key) {
        const DosageFormEntry* entry = findDosageForm(*form.key);
        return entry ? entry->name : *form.key;
    }
    if (!form.served)
        return QString();
    return form.served->displayName.isEmpty() ? form.served->name : form.served->displayName;
}

QString sentDosageFormName(const DraftState& state) {
    if (state.middlePatent && !state.dosageForm.served)
        return QStringLiteral("中成药");
    return state.dosageForm.served ? state.dosageForm.served->name : QString();
}

std::optional<QString> dosageFormProblem(const DraftState& state) {
    if (state.middlePatent || !state.dosageForm.unresolved())
        return std::nullopt;
    return QStringLiteral("剂型「%1」当前不可用，请在开方详情中重新选择剂型")
        .arg(dosageFormName(state.dosageForm));
}

std::optional<QString> brokenFormRule(const DraftState& state) {
    const DraftDosageForm& form = state.dosageForm;
    if (form.key) {
        const auto resolved = resolveDosageForm(*form.key, state.dosageForms);
        if ((resolved ? resolved->name : QString()) !=
            (form.served ? form.served->name : QString()))
            return QStringLiteral("served form is not the key's");
        const QJsonValue sentKey = state.processingParams.value(u"dosage_form");
        if (!sentKey.isUndefined() && sentKey.toString() != *form.key)
            return QStringLiteral("parameters carry another key");
    }
    const auto& option = state.selectedProcessingOption;
    if (option && !(form.served && form.served->processingOptionKeys.contains(*option)))
        return QStringLiteral("option not offered by the form");
    return std::nullopt;
}

CalculationRequest medicinesOnlyRequest(const DraftState& state) {
    CalculationRequest request;
    request.pharmacyId = state.selectedPharmacy ? state.selectedPharmacy->id : 0;
    request.dosageForm = QStringLiteral("raw");
    request.doses = static_cast<int>(state.doses);
    request.items = state.selectedMedicines;
    request.receiverAddress = QStringLiteral("默认地址");
    request.serviceMode = state.serviceMode;
    request.processingParams = QJsonObject{{QStringLiteral("dosage_form"), QStringLiteral("raw")}};
    return request;
}

CalculationRequest fullCalculationRequest(const DraftState& state) {
    CalculationRequest request = medicinesOnlyRequest(state);
    if (state.middlePatent)
        request.middlePatentId = state.middlePatent->id;
    request.deliveryPackaging = state.deliveryPackaging;
    request.dosageForm = sentDosageFormName(state);
    const QJsonObject params = builtProcessingParams(state);
    request.processingParams = params.isEmpty() ? std::nullopt : std::optional<QJsonObject>(params);
    if (state.selectedAddress) {
        const DeliveryAddress& address = *state.selectedAddress;
        request.receiverAddress = address.fullAddressText();
        request.province = address.province;
        request.city = address.city;
        request.district = address.district;
    }
    return request;
}

QList<MedicineItem> pricedLines(const QList<MedicineItem>& lines,
                                const QList<MedicineItem>& replyItems) {
    if (replyItems.isEmpty() || lines.isEmpty())
        return lines;
    QHash<qint64, MedicineItem> byId;
    for (const MedicineItem& item : replyItems)
        if (item.id > 0)
            byId.insert(item.id, item);
    QList<MedicineItem> priced = lines;
    for (MedicineItem& line : priced) {
        const auto found = byId.constFind(line.id);
        if (found == byId.constEnd())
            continue;
        if (!found->name.isEmpty())
            line.name = found->name;
        if (!found->unit.isEmpty())
            line.unit = found->unit;
        if (found->price > 0)
            line.price = found->price;
    }
    return priced;
}

QString calculationErrorText(const Failure& failure) {
    if (failure.isTimeout())
        return QStringLiteral("费用计算超时，请检查网络后重试");
    return failure.shownText(QStringLiteral("费用计算失败，请重试"));
}

std::optional<QString> submissionRefusal(const DraftState& state, qint64 signatureId) {
    if (!state.pendingOcrMedicines.isEmpty())
        return QStringLiteral("请先核对待处理药材，补齐或确认移除后再提交");
    if (signatureId <= 0)
        return QStringLiteral("请先手写签名或手动选择历史签名");
    if (!state.middlePatent && !isPositiveWhole(state.doses))
        return QStringLiteral("请在开方详情中填写付数");
    if (const auto problem = dosageFormProblem(state))
        return problem;
    if (!state.patientInfo || !canCalculateFull(state) || !state.selectedPharmacy ||
        !state.selectedAddress)
        return QStringLiteral("请完善处方信息");
    return std::nullopt;
}

Submission buildSubmission(const DraftState& state, const DecoctionParams& decoction,
                           qint64 signatureId, const QString& paymentMethod) {
    Submission submission;
    submission.soakWater = decoction.soakWater;
    submission.soakTime = decoction.soakTime;
    submission.firstDecocTime = decoction.firstDecocTime;
    submission.secondDecocTime = decoction.secondDecocTime;
    submission.paymentMethod = paymentMethod;
    if (state.middlePatent)
        submission.middlePatentId = state.middlePatent->id;
    submission.deliveryPackaging = state.deliveryPackaging;
    submission.patientInfo = state.patientInfo.value_or(PatientInfo());
    submission.medicines = mergeMedicineItems(state.selectedMedicines); // as the service takes them
    submission.pharmacyId = state.selectedPharmacy ? state.selectedPharmacy->id : 0;
    submission.dosageForm = sentDosageFormName(state);
    submission.doses = static_cast<int>(state.doses);
    submission.deliveryAddress = state.selectedAddress.value_or(DeliveryAddress());
    submission.processingParams = builtProcessingParams(state);
    submission.medicalAdvice = state.medicalAdvice;
    const UsageLines usage = parseUsageLines(state.medicalAdvice);
    submission.decoctionMethod = usage.decoctionMethod.value_or(QString());
    submission.usageFrequency = usage.usageFrequency.value_or(QString());
    submission.remark = state.prescriptionNote;
    submission.doctorSignatureId = signatureId;
    return submission;
}

} // namespace hc
