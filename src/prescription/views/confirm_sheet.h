#pragma once

#include "prescription/prescription_form.h"
#include "ui/base_modal.h"

#include <QCoroTask>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace hc {

class SafetyFindingsBlock;

// "确认提交处方": the prescription as the body about to be sent carries it (patient, form and
// option, doses, every herb with its dosage, unit and note, advice) and every amount before the
// order is created. The total stays in the footer beside the buttons however far the body
// scrolls. run() opens it and answers whether the doctor confirmed; closing it, Escape or a press
// beside it cancels.
class ConfirmSheet : public BaseModal {
    Q_OBJECT
public:
    explicit ConfirmSheet(QWidget* host);

    QCoro::Task<bool> run(SheetFigures figures);
    void fill(const SheetFigures& figures);
    void answer(bool confirmed);

    // The herb safety findings above the amounts; every finding but a pregnancy 慎用 holds the
    // confirm button until the doctor ticks the acknowledgement.
    SafetyFindingsBlock* safety() const { return m_safety; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The rows as "caption=value", in order; a herb as "name=dosage unit" and its note after two
    // blanks.
    QStringList rows() const;
    // The footer's total, always in view with the confirm button.
    QLabel* footerTotal() const { return m_footerTotal; }

Q_SIGNALS:
    void answered(bool confirmed);

private:
    void addRow(QVBoxLayout* layout, const QString& caption, const QString& value,
                bool total = false);
    void addHerbRow(const MedicineItem& herb);

    QVBoxLayout* m_summary;
    QWidget* m_herbsPanel;
    QVBoxLayout* m_herbs;
    QLabel* m_advice;
    QLabel* m_footerTotal;
    SafetyFindingsBlock* m_safety;
    QVBoxLayout* m_amounts;
    QLabel* m_note;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    QStringList m_rows;
    bool m_waiting = false;
    bool m_confirmed = false;
};

} // namespace hc
