#include "prescription/views/safety_findings_block.h"

#include "prescription/views/herb_safety_tags.h"
#include "prescription/views/template_style.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

const char* const blockStyle = R"(
#safetyBlock { background: #FFFBF3; border: 1px solid #F3DDB3; border-radius: 10px; }
#safetyTitle { color: #1F2329; font-size: 14px; font-weight: 600; }
#safetyText { color: #1F2329; font-size: 13px; }
#safetySource { color: #8F959E; font-size: 12px; }
#safetyAcknowledge { color: #1F2329; font-size: 13px; font-weight: 600; spacing: 8px; }
)";

QString kindText(const HerbSafetyFinding& finding) {
    switch (finding.kind) {
    case HerbSafetyFinding::Kind::Incompatible:
        return QStringLiteral("配伍禁忌");
    case HerbSafetyFinding::Kind::OverDose:
        return QStringLiteral("用量超限");
    case HerbSafetyFinding::Kind::Unchecked:
        return QStringLiteral("未能核对");
    case HerbSafetyFinding::Kind::RangeNotApplied:
        return QStringLiteral("用量未核对");
    case HerbSafetyFinding::Kind::PregnancyUnchecked:
        return QStringLiteral("孕妇%1·未核对").arg(finding.relation);
    case HerbSafetyFinding::Kind::Pregnancy:
        break;
    }
    return QStringLiteral("孕妇") + finding.relation;
}

QList<HerbSafetyFinding> needingAcknowledgement(const QList<HerbSafetyFinding>& findings) {
    QList<HerbSafetyFinding> result;
    std::copy_if(findings.cbegin(), findings.cend(), std::back_inserter(result),
                 [](const HerbSafetyFinding& finding) { return finding.needsAcknowledgement(); });
    return result;
}

} // namespace

SafetyFindingsBlock::SafetyFindingsBlock(QList<HerbSafetyFinding> findings, QWidget* parent)
    : QFrame(parent), m_findings(std::move(findings)),
      m_title(plainLabel(QString(), QStringLiteral("safetyTitle"))), m_list(new QVBoxLayout),
      m_acknowledge(new QCheckBox(QStringLiteral("已核对以上用药安全提示，确认开具"))) {
    setObjectName(QStringLiteral("safetyBlock"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromUtf8(blockStyle));
    m_acknowledge->setObjectName(QStringLiteral("safetyAcknowledge"));
    m_acknowledge->setCursor(Qt::PointingHandCursor);

    auto* icon = new QLabel;
    icon->setPixmap(
        svgPixmap(QStringLiteral("warning"), theme::warning, 18, icon->devicePixelRatioF()));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(icon);
    heading->addWidget(m_title);
    heading->addStretch(1);

    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(10);
    column->addLayout(heading);
    column->addLayout(m_list);
    column->addWidget(m_acknowledge);

    connect(m_acknowledge, &QCheckBox::toggled, this, &SafetyFindingsBlock::emitIfChanged);
    rebuild();
    m_lastAllows = allowsSubmit();
}

void SafetyFindingsBlock::setFindings(QList<HerbSafetyFinding> findings) {
    const bool same = needingAcknowledgement(findings) == needingAcknowledgement(m_findings);
    m_findings = std::move(findings);
    if (!same) {
        const QSignalBlocker quiet(m_acknowledge);
        m_acknowledge->setChecked(false);
    }
    rebuild();
    emitIfChanged();
}

bool SafetyFindingsBlock::needsAcknowledgement() const {
    return std::any_of(
        m_findings.cbegin(), m_findings.cend(),
        [](const HerbSafetyFinding& finding) { return finding.needsAcknowledgement(); });
}

bool SafetyFindingsBlock::allowsSubmit() const {
    return !needsAcknowledgement() || m_acknowledge->isChecked();
}

QStringList SafetyFindingsBlock::texts() const {
    QStringList result;
    for (const HerbSafetyFinding& finding : m_findings)
        result.append(finding.summary());
    return result;
}

void SafetyFindingsBlock::rebuild() {
    while (QLayoutItem* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_title->setText(QStringLiteral("用药安全提示（%1 项）").arg(m_findings.size()));
    for (const HerbSafetyFinding& finding : m_findings) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        QLabel* kind = makeSafetyLabel(kindText(finding), finding.severity(), row);
        line->addWidget(kind, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* text = plainLabel(finding.summary(), QStringLiteral("safetyText"), row);
        text->setWordWrap(true);
        text->setAccessibleName(kindText(finding) + QStringLiteral("：") + finding.summary());
        texts->addWidget(text);
        // A line that could not be checked has no entry, so no source to name.
        if (!finding.source.isEmpty()) {
            QLabel* source = plainLabel(QStringLiteral("出处：") + finding.source,
                                        QStringLiteral("safetySource"), row);
            source->setWordWrap(true);
            texts->addWidget(source);
        }
        line->addLayout(texts, 1);
        m_list->addWidget(row);
    }
    m_acknowledge->setVisible(needsAcknowledgement());
    // Shown again only where it hid itself, so a block not yet placed never opens as a window.
    if (m_findings.isEmpty()) {
        m_hiddenEmpty = true;
        hide();
    } else if (m_hiddenEmpty) {
        m_hiddenEmpty = false;
        show();
    }
}

void SafetyFindingsBlock::emitIfChanged() {
    const bool allows = allowsSubmit();
    if (allows == m_lastAllows)
        return;
    m_lastAllows = allows;
    Q_EMIT allowsSubmitChanged(allows);
}

} // namespace hc
