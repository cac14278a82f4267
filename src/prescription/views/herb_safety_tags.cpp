#include "prescription/views/herb_safety_tags.h"

#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"

#include <QHBoxLayout>
#include <QLabel>

namespace hc {

QLabel* makeSafetyLabel(const QString& text, SafetySeverity severity, QWidget* parent) {
    QLabel* label = plainLabel(text, "safetyTag", parent);
    label->setStyleSheet(safetyLabelStyle(severity));
    label->setProperty("severity", safetyLook(severity).word);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

HerbSafetyTags::HerbSafetyTags(QWidget* parent) : QWidget(parent), m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    m_row->addStretch(1);
    hide();
}

void HerbSafetyTags::showFor(const QList<HerbSafetyFinding>& findings, qsizetype line) {
    QStringList texts;
    QStringList sources;
    QStringList summaries;
    QList<SafetySeverity> severities;
    for (const HerbSafetyFinding& finding : findings) {
        if (!finding.concerns(line))
            continue;
        texts.append(finding.tagText(line));
        sources.append(finding.source);
        summaries.append(finding.summary());
        severities.append(finding.severity());
    }
    // Refreshed on every price change: the tags are rebuilt only when they differ.
    if (texts == m_texts && sources == m_sources && severities == m_severities)
        return;
    m_texts = texts;
    m_sources = sources;
    m_severities = severities;
    while (m_row->count() > 1) {
        QLayoutItem* item = m_row->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QLabel* tag = makeSafetyLabel(texts[i], severities[i], this);
        if (sources[i].isEmpty()) {
            setPlainToolTip(tag, summaries[i]);
            tag->setAccessibleName(summaries[i]);
        } else {
            const QString source = QStringLiteral("出处：") + sources[i];
            setPlainToolTip(tag, summaries[i] + u'\n' + source);
            tag->setAccessibleName(texts[i] + QStringLiteral("，") + source);
        }
        m_row->insertWidget(int(i), tag);
    }
    setVisible(!texts.isEmpty());
}

QList<QLabel*> HerbSafetyTags::tags() const {
    QList<QLabel*> labels;
    for (int i = 0; i < m_row->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(m_row->itemAt(i)->widget()))
            labels.append(label);
    return labels;
}

} // namespace hc
