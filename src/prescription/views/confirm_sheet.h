#pragma once

#include "prescription/prescription_form.h"
#include "ui/base_modal.h"

#include <QCoroTask>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace hc {

class SafetyFindingsBlock;

// "确认提交处方": the patient, the herbs or the patent, the doses and every amount before the
// order is created. run() opens it and answers whether the doctor confirmed; closing it, Escape
// or a press beside it cancels.
class ConfirmSheet : public BaseModal {
    Q_OBJECT
public:
    explicit ConfirmSheet(QWidget* host);

    QCoro::Task<bool> run(SheetFigures figures);
    void fill(const SheetFigures& figures);
    void answer(bool confirmed);

    // The herb safety findings above the amounts; a pair or an over-dose holds the confirm
    // button until the doctor ticks the acknowledgement.
    SafetyFindingsBlock* safety() const { return m_safety; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The rows as "caption=value", in order.
    QStringList rows() const;

Q_SIGNALS:
    void answered(bool confirmed);

private:
    void addRow(QVBoxLayout* layout, const QString& caption, const QString& value,
                bool total = false);

    QVBoxLayout* m_summary;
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
