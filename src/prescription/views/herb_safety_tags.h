#pragma once

#include "prescription/herb_safety.h"

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace hc {

// A small label in the look of a finding's severity, as every safety tag is drawn.
QLabel* makeSafetyLabel(const QString& text, SafetySeverity severity, QWidget* parent = nullptr);

// The small warning tags of one herb line, one per finding that concerns it; the tooltip and
// the accessible name give the finding's source when it has one. Hidden while the line has none.
class HerbSafetyTags : public QWidget {
    Q_OBJECT
public:
    explicit HerbSafetyTags(QWidget* parent = nullptr);

    // Shows the findings that concern the line with this index.
    void showFor(const QList<HerbSafetyFinding>& findings, qsizetype line);
    QStringList texts() const { return m_texts; }
    QList<QLabel*> tags() const;

private:
    QHBoxLayout* m_row;
    QStringList m_texts;
    QStringList m_sources;
    QList<SafetySeverity> m_severities;
};

} // namespace hc
