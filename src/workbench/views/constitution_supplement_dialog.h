#pragma once

#include "ui/base_modal.h"

class QPlainTextEdit;
class QPushButton;

namespace hc {

// "补充说明": the doctor describes the answer in their own words.
class ConstitutionSupplementDialog : public BaseModal {
    Q_OBJECT
public:
    explicit ConstitutionSupplementDialog(QWidget* host);

    // Opens with an empty field.
    void start();
    QPlainTextEdit* field() const { return m_field; }
    QPushButton* submitButton() const { return m_submit; }

Q_SIGNALS:
    // A non-blank, trimmed text; the dialog has closed.
    void submitted(const QString& text);

private:
    QPlainTextEdit* m_field;
    QPushButton* m_submit;
};

} // namespace hc
