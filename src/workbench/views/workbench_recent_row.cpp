#include "workbench/views/workbench_recent_row.h"

#include "clinic/patient_records.h"
#include "clinic/records_presentation.h"
#include "core/formats.h"
#include "ui/avatar_badge.h"
#include "ui/plain_label.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace hc {

WorkbenchRecentRow::WorkbenchRecentRow(const RecordListItem& record, QWidget* parent)
    : ActivatableRow(parent), m_id(record.id) {
    setObjectName(QStringLiteral("recentRow"));
    connect(this, &ActivatableRow::triggered, this, [this] { Q_EMIT activated(m_id); });
    // A row always names its patient, even when the service sent none.
    const QString patient = record.patientName.trimmed().isEmpty() ? QStringLiteral("未填写")
                                                                   : record.patientName.trimmed();
    setAccessibleName(patient);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);

    auto* badge = new AvatarBadge(36, this);
    badge->setText(badgeText(record.patientName));
    row->addWidget(badge);
    auto* name = plainLabel(patient, "recentName", this);
    row->addWidget(name);
    auto* syndrome = plainLabel(record.syndrome.value_or(QString()), "recentSyndrome", this);
    syndrome->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(syndrome, 1);
    row->addWidget(plainLabel(formatDateTime(record.createdAt), "recentTime", this));
    auto* amount = plainLabel(amountText(record.totalAmount), "recentAmount", this);
    amount->setMinimumWidth(84);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(amount);

    const StatusBadge status = recordStatusBadge(statusFactsOf(record));
    auto* tag = plainLabel(status.label, "recentTag", this);
    QColor fill = status.colour;
    fill.setAlphaF(0.12);
    tag->setStyleSheet(QStringLiteral("color: %1; background: %2;")
                           .arg(status.colour.name(), fill.name(QColor::HexArgb)));
    tag->setAlignment(Qt::AlignCenter);
    tag->setMinimumWidth(76);
    row->addWidget(tag);
}

QStringList WorkbenchRecentRow::texts() const {
    QStringList texts;
    for (const AvatarBadge* badge : findChildren<AvatarBadge*>())
        texts.append(badge->text());
    for (const QLabel* label : findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

} // namespace hc
