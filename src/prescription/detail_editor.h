#pragma once

#include "prescription/dosage_form_catalogue.h"
#include "prescription/fee_preview.h"
#include "prescription/template_records.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace hc {

class DraftStore;
class PrescriptionService;
class TemplateService;

// The detail editor's private copies of the draft: doses, dosage form with its processing
// parameters, usage method and frequency, instructions and note. The draft changes only on
// save(); the fee preview follows every change of form, doses or parameters.
class DetailEditor : public QObject {
    Q_OBJECT
public:
    DetailEditor(DraftStore& store, PrescriptionService& prescriptions, TemplateService& templates,
                 QObject* parent = nullptr);

    const std::optional<QString>& formKey() const { return m_formKey; }
    // The catalogue entry of the form; nothing without a form or for an unknown key.
    const DosageFormEntry* form() const;

    QString dosesText() const { return m_dosesText; }
    double doses() const { return m_doses; }
    bool dosesValid() const { return isWholeDoses(m_doses); }
    // Keeps the digits only (at most four); the doses become the number when above 0, else 0.
    void setDosesText(const QString& typed);
    void decreaseDoses(); // only above 1
    void increaseDoses();

    const QJsonObject& params() const { return m_params; }
    QString paramText(const QString& fieldKey) const;
    // The typed text of a number field, kept as typed.
    QString numberText(const QString& fieldKey) const { return m_numberTexts.value(fieldKey); }
    // Whether an option of a select field is the chosen one (the carry bag compares yes/no).
    bool isChosen(const DosageFormField& field, const QString& option) const;
    // Only when it differs: the parameters start again from the form's defaults.
    void chooseForm(const QString& key);
    void setChoice(const QString& fieldKey, const QString& value);
    // The parameter is the number when the trimmed text is a plain number above 0 (no sign, no
    // exponent), else it is removed.
    void setNumberText(const QString& fieldKey, const QString& text);
    // The typed text is blank or such a number; anything else is refused on saving.
    bool numberTextAccepted(const QString& fieldKey) const;

    QString method() const { return m_method; }
    QString frequency() const { return m_frequency; }
    QString instructions() const { return m_instructions; }
    QString note() const { return m_note; }
    void setMethod(const QString& method) { m_method = method; }
    void setFrequency(const QString& frequency) { m_frequency = frequency; }
    void setInstructions(const QString& text) { m_instructions = text; }
    void setNote(const QString& text) { m_note = text; }

    // Sum of the draft's herb dosages for one dose.
    double herbWeightPerDose() const;
    FeePreviewer& fee() { return m_fee; }

    const QList<PhraseTemplate>& adviceTemplates() const { return m_adviceTemplates; }
    bool isLoadingTemplates() const { return m_loadingTemplates; }
    // Loaded once per editor; a failure leaves the list empty.
    QCoro::Task<> loadAdviceTemplates();

    // Checks in order and writes the draft. The first refusal comes back and nothing is
    // written; nothing comes back when the draft took the changes.
    std::optional<QString> save();

    static QString buildAdvice(const QString& method, const QString& frequency,
                               const QString& instructions);

Q_SIGNALS:
    // The form, its parameters or the doses moved.
    void formChanged();
    void dosesChanged();
    void templatesChanged();

private:
    void applyDefaults();
    void rebuildNumberTexts();
    void previewLater();
    FeeInputs feeInputs() const;
    std::optional<QString> refusal() const;

    DraftStore& m_store;
    TemplateService& m_templates;
    FeePreviewer m_fee;
    std::optional<QString> m_formKey;
    double m_doses = 0;
    QString m_dosesText;
    QJsonObject m_params;
    QHash<QString, QString> m_numberTexts;
    QString m_method;
    QString m_frequency;
    QString m_instructions;
    QString m_note;
    QList<PhraseTemplate> m_adviceTemplates;
    bool m_loadingTemplates = false;
};

} // namespace hc
