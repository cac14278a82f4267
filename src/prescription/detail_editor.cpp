#include "prescription/detail_editor.h"

#include "core/coerce.h"
#include "prescription/detail_editor_forms.h"
#include "prescription/draft_store.h"
#include "prescription/template_service.h"
#include "prescription/usage_lines.h"
#include "prescription/usage_vocabulary.h"

#include <QPointer>
#include <QRegularExpression>

#include <cmath>

namespace hc {

namespace {

using FieldType = DosageFormField::Type;
constexpr int maxDoseDigits = 4; // beyond 9999 doses the count no longer fits the service's numbers

QString dosesAsText(double doses) {
    return doses > 0 ? QString::number(doses, 'g', 15) : QString();
}

bool isEmptyParam(const QJsonValue& value) {
    return !isPresent(value) || toText(value).trimmed().isEmpty();
}

// Weights and counts: digits with at most one decimal point, above 0.
std::optional<double> positiveNumber(const QString& text) {
    static const QRegularExpression plain(QStringLiteral(R"(^(\d+\.?\d*|\.\d+)$)"));
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return std::nullopt;
    const auto number = readDecimalText(trimmed);
    return number && *number > 0 ? number : std::nullopt;
}

} // namespace

DetailEditor::DetailEditor(DraftStore& store, PrescriptionService& prescriptions,
                           TemplateService& templates, QObject* parent)
    : QObject(parent), m_store(store), m_templates(templates), m_fee(store, prescriptions, this) {
    const DraftState& draft = store.state();
    m_formKey = draft.dosageForm.key;
    m_doses = draft.doses;
    m_dosesText = dosesAsText(draft.doses);
    m_params = draft.processingParams;
    m_params.remove(QStringLiteral("dosage_form")); // the key itself; the draft adds it back
    applyDefaults();
    rebuildNumberTexts();
    const UsageLines usage = parseUsageLines(draft.medicalAdvice);
    m_method = usage.decoctionMethod.value_or(QString());
    m_frequency = usage.usageFrequency.value_or(QString());
    // A herb's note is kept on its line; here it would be saved into the advice a second time.
    m_instructions =
        withoutHerbNotes(stripUsageLines(draft.medicalAdvice), draft.selectedMedicines);
    m_note = draft.prescriptionNote;
    m_fee.runNow(feeInputs());
}

const DosageFormEntry* DetailEditor::form() const {
    return m_formKey ? findDosageForm(*m_formKey) : nullptr;
}

void DetailEditor::setDosesText(const QString& typed) {
    QString digits;
    for (const QChar c : typed)
        if (c >= u'0' && c <= u'9' && digits.size() < maxDoseDigits)
            digits.append(c);
    const double parsed = digits.isEmpty() ? 0 : digits.toDouble();
    const double doses = parsed > 0 && std::isfinite(parsed) ? parsed : 0;
    const bool moved = doses != m_doses;
    m_dosesText = digits;
    m_doses = doses;
    Q_EMIT dosesChanged();
    if (moved)
        previewLater();
}

void DetailEditor::decreaseDoses() {
    if (m_doses > 1)
        setDosesText(dosesAsText(std::ceil(m_doses) - 1));
}

void DetailEditor::increaseDoses() {
    setDosesText(dosesAsText(std::floor(m_doses) + 1));
}

QString DetailEditor::paramText(const QString& fieldKey) const {
    return toText(m_params.value(fieldKey));
}

bool DetailEditor::isChosen(const DosageFormField& field, const QString& option) const {
    const QJsonValue value = m_params.value(field.key);
    if (!isPresent(value))
        return false;
    if (field.key == u"need_carry_bag")
        return choiceFlag(value) == choiceFlag(option);
    return toText(value) == option;
}

void DetailEditor::chooseForm(const QString& key) {
    if (m_formKey == key)
        return;
    m_formKey = key;
    m_params = {};
    if (key == u"decoction")
        m_params.insert(QStringLiteral("package_volume"), QStringLiteral("200"));
    applyDefaults();
    rebuildNumberTexts();
    Q_EMIT formChanged();
    previewLater();
}

void DetailEditor::setChoice(const QString& fieldKey, const QString& value) {
    m_params.insert(fieldKey, value);
    Q_EMIT formChanged();
    previewLater();
}

void DetailEditor::setNumberText(const QString& fieldKey, const QString& text) {
    m_numberTexts.insert(fieldKey, text);
    if (const auto number = positiveNumber(text))
        m_params.insert(fieldKey, *number);
    else
        m_params.remove(fieldKey);
    previewLater();
}

bool DetailEditor::numberTextAccepted(const QString& fieldKey) const {
    const QString text = m_numberTexts.value(fieldKey);
    return text.trimmed().isEmpty() || positiveNumber(text).has_value();
}

void DetailEditor::applyDefaults() {
    const DosageFormEntry* entry = form();
    if (!entry)
        return;
    for (const DosageFormField& field : entry->fields)
        if (field.defaultValue && !m_params.contains(field.key))
            m_params.insert(field.key, *field.defaultValue);
}

void DetailEditor::rebuildNumberTexts() {
    m_numberTexts.clear();
    const DosageFormEntry* entry = form();
    if (!entry)
        return;
    for (const DosageFormField& field : entry->fields)
        if (field.type == FieldType::Number)
            m_numberTexts.insert(field.key, paramText(field.key));
}

double DetailEditor::herbWeightPerDose() const {
    double weight = 0;
    for (const MedicineItem& herb : m_store.state().selectedMedicines)
        weight += herb.dosage;
    return weight;
}

FeeInputs DetailEditor::feeInputs() const {
    return {m_formKey, m_params, m_doses};
}

void DetailEditor::previewLater() {
    m_fee.schedule(feeInputs());
}

QCoro::Task<> DetailEditor::loadAdviceTemplates() {
    if (m_loadingTemplates)
        co_return;
    QPointer<DetailEditor> self(this);
    m_loadingTemplates = true;
    Q_EMIT templatesChanged();
    QList<PhraseTemplate> templates = co_await m_templates.getMedicalAdviceTemplates({});
    if (!self)
        co_return;
    m_adviceTemplates = std::move(templates);
    m_loadingTemplates = false;
    Q_EMIT templatesChanged();
}

QString DetailEditor::buildAdvice(const QString& method, const QString& frequency,
                                  const QString& instructions) {
    QString advice =
        QStringLiteral("服用方式：") + method + u'\n' + QStringLiteral("服用次数：") + frequency;
    const QString text = instructions.trimmed();
    if (!text.isEmpty())
        advice += u'\n' + QStringLiteral("服用方法：") + text;
    return advice;
}

std::optional<QString> DetailEditor::refusal() const {
    if (!dosesValid())
        return QStringLiteral("请填写付数");
    const DosageFormEntry* entry = form();
    if (!m_formKey)
        return QStringLiteral("请选择剂型");
    // Never another form in its place: the doctor would be charged and served for that one.
    const QList<DosageForm>& served = m_store.state().dosageForms;
    if (!served.isEmpty() && !matchServiceDosageForm(*m_formKey, served)) {
        const QString name = entry ? entry->name : *m_formKey;
        return QStringLiteral("暂不支持「%1」剂型，请选择其他剂型").arg(name);
    }
    if (entry) {
        for (const DosageFormField& field : entry->fields) {
            if (field.type == FieldType::Number && !numberTextAccepted(field.key))
                return QStringLiteral("请填写大于 0 的") + field.label;
            if (!field.optional && isEmptyParam(m_params.value(field.key)))
                return QStringLiteral("请填写") + field.label;
        }
    }
    if (m_method.trimmed().isEmpty())
        return QStringLiteral("请选择服用方式");
    if (m_frequency.trimmed().isEmpty())
        return QStringLiteral("请选择服用次数");
    return std::nullopt;
}

std::optional<QString> DetailEditor::save() {
    if (auto refused = refusal())
        return refused;
    m_fee.cancel();
    m_store.setDoses(m_doses);
    m_store.setMedicalAdvice(buildAdvice(m_method, m_frequency, m_instructions));
    m_store.setPrescriptionNote(m_note.trimmed());
    // The draft finds the service's form for the key itself.
    m_store.setDosageFormWithParams(*m_formKey, m_params);
    return std::nullopt;
}

} // namespace hc
