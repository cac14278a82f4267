#pragma once

#include "prescription/views/form_style.h"
#include "ui/base_modal.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class DraftStore;
class Feedback;
struct PatientFields;

// "编辑患者信息" or, in replace mode, "更换患者". Editing keeps the rest of the prescription;
// replacing clears the address, advice and signature and keeps the herbs.
class PatientDialog : public BaseModal {
    Q_OBJECT
public:
    static constexpr int width = 560;

    PatientDialog(DraftStore& store, Feedback& feedback, QWidget* host);

    void openForCurrent();
    bool replaceMode() const { return m_replace; }
    void startReplacing();
    void save();

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* ageEdit() const { return m_age; }
    QLineEdit* phoneEdit() const { return m_phone; }
    QPlainTextEdit* symptomsEdit() const { return m_symptoms; }
    QPlainTextEdit* syndromeEdit() const { return m_syndrome; }
    QPushButton* genderButton(const QString& gender) const;
    QPushButton* replaceButton() const { return m_replaceButton; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* replaceNote() const { return m_replaceNote; }
    QString nameError() const;
    QString ageError() const;
    QString phoneError() const;
    QString genderError() const;

private:
    // An error already shown follows its field: it goes as soon as the field is valid.
    void recheckShownErrors();
    void render();
    void fill(const PatientFields& fields);
    PatientFields fields() const;
    void chooseGender(const QString& gender);

    DraftStore& m_store;
    Feedback& m_feedback;
    QLineEdit* m_name;
    QPushButton* m_male;
    QPushButton* m_female;
    QLineEdit* m_age;
    QLineEdit* m_phone;
    QPlainTextEdit* m_symptoms;
    QPlainTextEdit* m_syndrome;
    FormField m_nameField;
    FormField m_ageField;
    FormField m_phoneField;
    FormField m_genderField;
    QLabel* m_replaceNote;
    QPushButton* m_replaceButton;
    QPushButton* m_save;
    QString m_gender;
    QString m_lastAge;
    bool m_replace = false;
};

} // namespace hc
