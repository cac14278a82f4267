#include "clinic/views/patient_history_card.h"

#include "core/formats.h"
#include "ui/clamped_label.h"
#include "ui/flow_layout.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

PatientHistoryCard::PatientHistoryCard(const PatientHistoryEntry& entry, QWidget* parent)
    : QFrame(parent), m_entry(entry) {
    setObjectName(QStringLiteral("historyCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(plainLabel(entry.heading(), "historyId", this));
    top->addWidget(plainLabel(entry.date, "historyDate", this));
    top->addStretch(1);
    top->addWidget(plainLabel(moneyText(entry.totalAmount), "historyAmount", this));
    column->addLayout(top);

    if (!entry.diagnosis.isEmpty()) {
        auto* diagnosis = new ClampedLabel(2, this);
        diagnosis->setObjectName(QStringLiteral("historyDiagnosis"));
        diagnosis->setText(entry.diagnosis);
        column->addWidget(diagnosis);
    }

    column->addWidget(plainLabel(QStringLiteral("药物组成"), "historyCaption", this));
    auto* herbs = new QWidget(this);
    auto* flow = new FlowLayout(herbs, 8);
    for (const PatientMedicine& medicine : entry.medicines)
        flow->addWidget(plainLabel(medicine.name + u' ' + medicine.dosage, "herbChip", herbs));
    column->addWidget(herbs);

    if (!entry.instructions.isEmpty()) {
        column->addWidget(plainLabel(QStringLiteral("用药指导"), "historyCaption", this));
        auto* instructions = plainLabel(entry.instructions, "historyInstructions", this);
        instructions->setWordWrap(true);
        column->addWidget(instructions);
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch(1);
    m_detail = new QPushButton(QStringLiteral("查看详情"), this);
    m_detail->setCursor(Qt::PointingHandCursor);
    m_followUp = new QPushButton(QStringLiteral("再次开方"), this);
    m_followUp->setProperty("variant", QStringLiteral("primary"));
    m_followUp->setCursor(Qt::PointingHandCursor);
    connect(m_detail, &QPushButton::clicked, this, [this] { Q_EMIT detailRequested(m_entry.id); });
    connect(m_followUp, &QPushButton::clicked, this,
            [this] { Q_EMIT followUpRequested(m_entry.id); });
    actions->addWidget(m_detail);
    actions->addWidget(m_followUp);
    column->addLayout(actions);
}

QStringList PatientHistoryCard::medicineTexts() const {
    QStringList texts;
    for (const QLabel* chip : findChildren<QLabel*>(QStringLiteral("herbChip")))
        texts.append(chip->text());
    return texts;
}

} // namespace hc
