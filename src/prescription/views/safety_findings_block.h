#pragma once

#include "prescription/herb_safety.h"

#include <QFrame>
#include <QStringList>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace hc {

// The herb safety findings of a prescription in one block, for the sheet the doctor confirms
// before submitting. Every finding but a pregnancy 慎用 asks for an explicit acknowledgement;
// each is marked in the look of its severity. Nothing in the prescription is changed: the doctor
// decides. Hidden while there is no finding.
class SafetyFindingsBlock : public QFrame {
    Q_OBJECT
public:
    explicit SafetyFindingsBlock(QList<HerbSafetyFinding> findings = {}, QWidget* parent = nullptr);

    // New findings keep the acknowledgement only when the findings that need it are unchanged.
    void setFindings(QList<HerbSafetyFinding> findings);
    const QList<HerbSafetyFinding>& findings() const { return m_findings; }

    // False while a finding needs the acknowledgement and the box is not ticked.
    bool allowsSubmit() const;
    bool needsAcknowledgement() const;
    QCheckBox* acknowledgement() const { return m_acknowledge; }
    // The findings as the block shows them, one text per finding.
    QStringList texts() const;

Q_SIGNALS:
    void allowsSubmitChanged(bool allows);

private:
    void rebuild();
    void emitIfChanged();

    QList<HerbSafetyFinding> m_findings;
    QLabel* m_title;
    QVBoxLayout* m_list;
    QCheckBox* m_acknowledge;
    bool m_lastAllows = true;
    bool m_hiddenEmpty = false;
};

} // namespace hc
