#pragma once

#include "ui/base_modal.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hc {

class CompositionWatch;
class MedicineEditor;

// "设置用量": the dosage of one line, typed. Only a number above 0 is taken and closes the dialog;
// an Enter that belongs to an input-method composition does nothing. Tab and Shift+Tab keep what
// was typed (when it is a dosage) and go on to the next or previous line's dosage; Ctrl+Delete
// removes the line.
class DosageDialog : public BaseModal {
    Q_OBJECT
public:
    DosageDialog(MedicineEditor& editor, QWidget* host);

    void openFor(quint64 key);
    void confirm();
    QLineEdit* field() const { return m_field; }
    quint64 lineKey() const { return m_key; }

Q_SIGNALS:
    void moveRequested(quint64 fromKey, int step);
    void removeRequested(quint64 key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MedicineEditor& m_editor;
    quint64 m_key = 0;
    QString m_shown; // the pre-filled dosage text
    QLineEdit* m_field;
    QLabel* m_unit;
    QPushButton* m_confirm;
    CompositionWatch* m_composition;
};

} // namespace hc
