#pragma once

#include "clinic/patient_records.h"
#include "ui/activatable_row.h"

#include <QFrame>

class QPushButton;

namespace hc {

// The column head of the patient table; its cells share the rows' widths.
class PatientTableHead : public QFrame {
    Q_OBJECT
public:
    explicit PatientTableHead(QWidget* parent = nullptr);
};

// One patient of the list. A click anywhere, Enter or Space opens the patient.
class PatientRow : public ActivatableRow {
    Q_OBJECT
public:
    explicit PatientRow(const PatientListItem& item, QWidget* parent = nullptr);

    const PatientListItem& item() const { return m_item; }
    QPushButton* viewButton() const { return m_view; }
    // The texts of the cells, left to right, as the doctor reads them.
    QStringList cellTexts() const;

Q_SIGNALS:
    void activated(const hc::PatientListItem& item);

private:
    PatientListItem m_item;
    QPushButton* m_view;
};

} // namespace hc
