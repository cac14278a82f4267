#pragma once

#include "prescription/recognition_fields.h"
#include "prescription/recognition_review.h"
#include "ui/base_modal.h"

#include <QCoroTask>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hc {

class Feedback;
class HerbListEditor;

// A titled, collapsible group of recognised fields: its header tells how many are filled, and
// while it is closed with nothing filled, that they can be added by opening it.
class OcrFieldGroup : public QWidget {
    Q_OBJECT
public:
    OcrFieldGroup(const QString& icon, const QString& title, QWidget* parent = nullptr);

    QVBoxLayout* bodyLayout() const { return m_bodyLayout; }
    QPushButton* headerButton() const { return m_header; }
    void setExpanded(bool expanded);
    bool expanded() const;
    // The values of the group's fields, for the badge and the hint.
    void showFilled(const QStringList& values);
    QString badgeText() const;
    bool hintShown() const;

private:
    void refresh();

    QPushButton* m_header;
    QLabel* m_badge;
    QLabel* m_hint;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QStringList m_values;
};

// "识别结果确认" on the assistant page: the whole recognised prescription — patient, herbs,
// doses and advice — every field editable before anything reaches the draft. "确认并填充" hands
// the corrected result on and leaves the dialog open: its owner closes it once the prescription
// form was filled. Closing after a change asks first.
class OcrResultDialog : public BaseModal {
    Q_OBJECT
public:
    OcrResultDialog(Feedback& feedback, QWidget* host);

    void showResult(const RecognitionResult& result);
    // "取消" and the close button: ask first when something changed.
    QCoro::Task<> requestClose();
    void confirmFill();
    // While the confirmed result is filled in, nothing in the dialog acts.
    void setWorking(bool working);
    bool working() const { return m_working; }

    bool changed() const;
    RecognitionFields fields() const;

    QLineEdit* nameField() const { return m_name; }
    QComboBox* genderBox() const { return m_gender; }
    QLineEdit* ageField() const { return m_age; }
    QLineEdit* phoneField() const { return m_phone; }
    QPlainTextEdit* symptomsField() const { return m_symptoms; }
    QPlainTextEdit* syndromeField() const { return m_syndrome; }
    QLineEdit* dosesField() const { return m_doses; }
    QPlainTextEdit* adviceField() const { return m_advice; }
    OcrFieldGroup* patientGroup() const { return m_patientGroup; }
    OcrFieldGroup* otherGroup() const { return m_otherGroup; }
    HerbListEditor* list() const { return m_list; }
    QPushButton* fillButton() const { return m_fill; }
    QString summaryText() const;
    QString noticeText() const;

Q_SIGNALS:
    void confirmed(const hc::RecognitionResult& result);
    void cancelled();

protected:
    bool acceptDismiss() override;

private:
    QWidget* buildPatientGroup();
    QWidget* buildOtherGroup();
    void setFields(const RecognitionFields& fields);
    void refresh();

    Feedback& m_feedback;
    RecognitionResult m_result;
    RecognitionFields m_startFields;
    ReviewSnapshot m_startRows;
    bool m_asking = false;
    bool m_working = false;
    QLabel* m_summary;
    QLabel* m_notice;
    QLineEdit* m_name = nullptr;
    QComboBox* m_gender = nullptr;
    QToolButton* m_clearGender = nullptr;
    QLineEdit* m_age = nullptr;
    QLineEdit* m_phone = nullptr;
    QPlainTextEdit* m_symptoms = nullptr;
    QPlainTextEdit* m_syndrome = nullptr;
    QLineEdit* m_doses = nullptr;
    QPlainTextEdit* m_advice = nullptr;
    OcrFieldGroup* m_patientGroup = nullptr;
    OcrFieldGroup* m_otherGroup = nullptr;
    HerbListEditor* m_list;
    QPushButton* m_cancel;
    QPushButton* m_fill;
};

} // namespace hc
