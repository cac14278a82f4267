#pragma once

#include "prescription/template_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace hc {

class PrescriptionService;
class TemplateService;

// The leading number of a typed dosage: digits with at most one decimal point ("12.5g" → "12.5").
QString leadingDosageText(const QString& text);
// A herb chosen while editing a template, its dosage empty for the doctor to write, in the
// catalogue's unit.
TemplateItem newTemplateItem(const TemplateHerbHit& hit);
// Whether an item's dosage text reads as an amount above zero: what is saved as its quantity.
bool hasTemplateDosage(const TemplateItem& item);
// "加载模板详情失败", with the service's reason when it gave one.
QString templateDetailFailure(const QString& reason);

// What the edit dialog's fields hold when the doctor saves.
struct TemplateForm {
    QString name;
    QString description;
    QString dosageFormCode;
    QList<TemplateItem> items;
};

// Why a template cannot be saved yet: texts under the name and description fields, or one
// warning for the form or the herbs (a herb without a usable dosage is named).
struct TemplateFormProblems {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> warning;
    std::optional<qsizetype> herbRow; // the first herb refused for its dosage

    bool any() const { return name || description || warning; }
};
TemplateFormProblems checkTemplateForm(const TemplateForm& form);

// The template to send. Each item's quantity follows its dosage text, since a template is applied
// by quantity; an edited template keeps its department and its symptom and advice links.
PrescriptionTemplate templateToSave(const TemplateForm& form,
                                    const std::optional<PrescriptionTemplate>& original);

// The dosage form shown for a template's form code: the option's name when an option carries
// that code or name, else the code itself.
// An option's title: the catalogue's name when the service names the form by its key.
QString dosageFormTitle(const DosageFormOption& option);
QString dosageFormLabel(const QList<DosageFormOption>& options, const QString& code);
bool dosageFormMatches(const DosageFormOption& option, const QString& code);

// The catalogue search of the herb-picking mode: waits searchDelayMs after the last change; a
// change cancels the waiting search and makes running ones stale, a blank text clears at once.
// The pharmacy is the first of the list unless one was chosen before.
class TemplateHerbSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int searchDelayMs = 500;

    TemplateHerbSearch(TemplateService& templates, PrescriptionService& prescriptions,
                       QObject* parent = nullptr);

    // Entering the picking mode: empties the search and makes sure there is a pharmacy.
    void start();
    void setText(const QString& text);
    void setDelayMs(int ms) { m_timer.setInterval(ms); }

    QString text() const { return m_text; }
    qint64 pharmacyId() const { return m_pharmacyId; }
    bool searching() const { return m_searching; }
    const QList<TemplateHerbHit>& results() const { return m_results; }
    QString emptyText() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> ensurePharmacy();
    QCoro::Task<> search(QString keyword, quint64 generation);

    TemplateService& m_templates;
    PrescriptionService& m_prescriptions;
    QTimer m_timer;
    QString m_text;
    qint64 m_pharmacyId = 0;
    bool m_pharmacyLoading = false;
    bool m_searching = false;
    QList<TemplateHerbHit> m_results;
    quint64 m_generation = 0;
};

} // namespace hc
