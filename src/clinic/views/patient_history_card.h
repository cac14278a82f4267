#pragma once

#include "clinic/patient_records.h"

#include <QFrame>

class QPushButton;

namespace hc {

// One prescription of a patient's history: number and date, diagnosis and amount, the herbs,
// the instructions, and the buttons "查看详情" and "再次开方".
class PatientHistoryCard : public QFrame {
    Q_OBJECT
public:
    explicit PatientHistoryCard(const PatientHistoryEntry& entry, QWidget* parent = nullptr);

    const PatientHistoryEntry& entry() const { return m_entry; }
    QPushButton* detailButton() const { return m_detail; }
    QPushButton* followUpButton() const { return m_followUp; }
    // The herb chips as shown: name, a blank and the dosage.
    QStringList medicineTexts() const;

Q_SIGNALS:
    void detailRequested(const QString& id);
    void followUpRequested(const QString& id);

private:
    PatientHistoryEntry m_entry;
    QPushButton* m_detail;
    QPushButton* m_followUp;
};

} // namespace hc
