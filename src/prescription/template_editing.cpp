#include "prescription/template_editing.h"

#include "core/coerce.h"
#include "prescription/dosage_form_catalogue.h"
#include "prescription/medicine_editor.h"
#include "prescription/prescription_service.h"
#include "prescription/template_service.h"

#include <QPointer>
#include <QRegularExpression>

namespace hc {

QString leadingDosageText(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^\d*(\.\d*)?)"));
    return number.match(text).captured(0);
}

TemplateItem newTemplateItem(const TemplateHerbHit& hit) {
    TemplateItem item;
    item.herb_id = hit.id;
    item.herb_name = hit.name;
    item.quantity = 0;
    item.dosage = QString(); // the doctor writes it; a guessed one would be applied as written
    // The dosage is in the catalogue's unit; applying converts from it (枚, 片 are no grams).
    item.unit = hit.unit;
    item.usage = QString();
    item.frequency = QString();
    item.duration = QString();
    item.note = QString();
    item.sort_order = 0;
    return item;
}

bool hasTemplateDosage(const TemplateItem& item) {
    const auto dosage = parseDecimal(item.dosage);
    return dosage && *dosage > 0;
}

QString templateDetailFailure(const QString& reason) {
    const QString text = QStringLiteral("加载模板详情失败");
    return reason.trimmed().isEmpty() ? text : text + QStringLiteral(": ") + reason.trimmed();
}

TemplateFormProblems checkTemplateForm(const TemplateForm& form) {
    TemplateFormProblems problems;
    if (form.name.trimmed().isEmpty())
        problems.name = QStringLiteral("请输入模板名称");
    if (form.description.trimmed().isEmpty())
        problems.description = QStringLiteral("请输入模板描述");
    if (problems.name || problems.description)
        return problems;
    if (form.dosageFormCode.trimmed().isEmpty())
        problems.warning = QStringLiteral("请选择剂型");
    else if (form.items.isEmpty())
        problems.warning = QStringLiteral("请至少添加一味药材");
    if (problems.warning)
        return problems;
    // A template is applied by quantity: a herb saved without one can never be applied.
    QStringList missing;
    for (qsizetype i = 0; i < form.items.size(); ++i) {
        if (hasTemplateDosage(form.items.at(i)))
            continue;
        if (!problems.herbRow)
            problems.herbRow = i;
        missing.append(form.items.at(i).herb_name);
    }
    if (!missing.isEmpty())
        problems.warning = QStringLiteral("请填写「%1」的用量").arg(herbNamesText(missing));
    return problems;
}

PrescriptionTemplate templateToSave(const TemplateForm& form,
                                    const std::optional<PrescriptionTemplate>& original) {
    PrescriptionTemplate tpl;
    if (original) {
        tpl.id = original->id;
        tpl.categoryId = original->categoryId;
        tpl.adviceTemplateId = original->adviceTemplateId;
        tpl.symptomTemplateId = original->symptomTemplateId;
    } else {
        tpl.categoryId = 1;
    }
    tpl.title = form.name.trimmed();
    tpl.name = tpl.title;
    tpl.description = form.description.trimmed();
    tpl.dosageForm = form.dosageFormCode;
    tpl.items = form.items;
    for (TemplateItem& item : tpl.items) {
        // A dosage that does not read as a number keeps the quantity it had.
        if (const auto dosage = parseDecimal(item.dosage))
            item.quantity = *dosage;
    }
    return tpl;
}

bool dosageFormMatches(const DosageFormOption& option, const QString& code) {
    return !code.isEmpty() && (option.code == code || option.name == code);
}

QString dosageFormTitle(const DosageFormOption& option) {
    return dosageFormName(option.name);
}

QString dosageFormLabel(const QList<DosageFormOption>& options, const QString& code) {
    for (const DosageFormOption& option : options)
        if (dosageFormMatches(option, code))
            return dosageFormTitle(option);
    return dosageFormName(code);
}

TemplateHerbSearch::TemplateHerbSearch(TemplateService& templates,
                                       PrescriptionService& prescriptions, QObject* parent)
    : QObject(parent), m_templates(templates), m_prescriptions(prescriptions) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(searchDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { search(m_text, m_generation); });
}

void TemplateHerbSearch::start() {
    m_timer.stop();
    ++m_generation;
    m_text.clear();
    m_results.clear();
    m_searching = false;
    Q_EMIT changed();
    if (m_pharmacyId <= 0 && !m_pharmacyLoading)
        ensurePharmacy();
}

void TemplateHerbSearch::setText(const QString& text) {
    m_text = text;
    ++m_generation;
    m_timer.stop();
    if (text.trimmed().isEmpty()) {
        m_results.clear();
        m_searching = false;
        Q_EMIT changed();
        return;
    }
    m_timer.start();
    Q_EMIT changed();
}

QString TemplateHerbSearch::emptyText() const {
    return m_text.trimmed().isEmpty() ? QStringLiteral("请输入药材名称搜索")
                                      : QStringLiteral("未找到相关药材");
}

QCoro::Task<> TemplateHerbSearch::ensurePharmacy() {
    QPointer<TemplateHerbSearch> self(this);
    m_pharmacyLoading = true;
    const QList<Pharmacy> pharmacies = co_await m_prescriptions.getPharmacies();
    if (!self)
        co_return;
    m_pharmacyLoading = false;
    if (m_pharmacyId <= 0 && !pharmacies.isEmpty())
        m_pharmacyId = pharmacies.first().id;
    // A keyword typed while the pharmacies loaded is searched now.
    if (!m_text.trimmed().isEmpty() && !m_timer.isActive())
        search(m_text, m_generation);
}

QCoro::Task<> TemplateHerbSearch::search(QString keyword, quint64 generation) {
    if (m_pharmacyId <= 0)
        co_return;
    QPointer<TemplateHerbSearch> self(this);
    m_searching = true;
    Q_EMIT changed();
    const QList<TemplateHerbHit> hits =
        co_await m_templates.searchHerbsForTemplate(keyword.trimmed(), m_pharmacyId);
    if (!self || generation != m_generation)
        co_return;
    m_searching = false;
    m_results = hits;
    Q_EMIT changed();
}

} // namespace hc
