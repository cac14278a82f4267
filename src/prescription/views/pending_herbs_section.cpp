#include "prescription/views/pending_herbs_section.h"

#include "core/formats.h"
#include "prescription/medicine_editor.h"
#include "prescription/views/template_style.h"
#include "ui/busy_button.h"
#include "ui/plain_tooltip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

PendingHerbsSection::PendingHerbsSection(MedicineEditor& editor, QWidget* parent)
    : QFrame(parent), m_editor(editor), m_count(plainLabel(QString(), QStringLiteral("tplMeta"))),
      m_rematch(new BusyButton(QStringLiteral("重新匹配"))), m_grid(new QGridLayout) {
    setObjectName(QStringLiteral("pendingSection"));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(plainLabel(QStringLiteral("待核对药材"), QStringLiteral("tplSectionTitle")));
    heading->addWidget(m_count);
    heading->addStretch(1);
    heading->addWidget(m_rematch);
    auto* line = plainLabel(QStringLiteral("以下药材尚未加入处方，请核对药名和每剂用量。"),
                            QStringLiteral("tplRowText"));

    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(8);
    m_grid->setColumnStretch(0, 3);
    m_grid->setColumnStretch(1, 1);
    const QStringList captions{QStringLiteral("药材名称"), QStringLiteral("每剂用量"),
                               QStringLiteral("操作")};
    for (int column = 0; column < captions.size(); ++column)
        m_grid->addWidget(plainLabel(captions[column], QStringLiteral("tplFieldLabel")), 0, column);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    column->addLayout(heading);
    column->addWidget(line);
    column->addLayout(m_grid);

    connect(m_rematch, &QPushButton::clicked, &editor, &MedicineEditor::rematchPending);
    connect(&editor, &MedicineEditor::pendingChanged, this, &PendingHerbsSection::rebuild);
    connect(&editor, &MedicineEditor::stateChanged, this, &PendingHerbsSection::refreshBusy);
    rebuild();
}

void PendingHerbsSection::rebuild() {
    for (QWidget* cell : std::as_const(m_cells))
        cell->deleteLater();
    m_cells.clear();
    m_rows.clear();
    const auto& pending = m_editor.pending();
    m_count->setText(QStringLiteral("%1 味").arg(pending.size()));
    int gridRow = 1;
    for (const MedicineEditor::Pending& entry : pending) {
        const quint64 key = entry.key;
        auto* nameBox = new QWidget;
        auto* nameColumn = new QVBoxLayout(nameBox);
        nameColumn->setContentsMargins(0, 0, 0, 0);
        nameColumn->setSpacing(2);
        auto* name = new QLineEdit(entry.herb.name);
        name->setPlaceholderText(QStringLiteral("药材名称"));
        name->setAccessibleName(QStringLiteral("药材名称"));
        name->setObjectName(QStringLiteral("herbField"));
        nameColumn->addWidget(name);
        if (entry.herb.reason && !entry.herb.reason->isEmpty()) {
            auto* reason =
                plainLabel(shortPendingReason(*entry.herb.reason), QStringLiteral("tplHint"));
            reason->setProperty("tone", QStringLiteral("warning"));
            setPlainToolTip(reason, *entry.herb.reason);
            nameColumn->addWidget(reason);
        }
        if (entry.herb.note)
            nameColumn->addWidget(plainLabel(*entry.herb.note, QStringLiteral("tplMeta")));

        auto* dosageBox = new QWidget;
        auto* dosageRow = new QHBoxLayout(dosageBox);
        dosageRow->setContentsMargins(0, 0, 0, 0);
        dosageRow->setSpacing(6);
        auto* dosage =
            new QLineEdit(entry.herb.dosage > 0 ? formatDose(entry.herb.dosage) : QString());
        dosage->setPlaceholderText(QStringLiteral("用量"));
        dosage->setAccessibleName(QStringLiteral("%1用量").arg(entry.herb.name));
        dosage->setMaximumWidth(96);
        dosageRow->addWidget(dosage);
        dosageRow->addWidget(plainLabel(QStringLiteral("g"), QStringLiteral("tplMeta")));
        dosageRow->addStretch(1);

        auto* remove = new QPushButton(QStringLiteral("移除"));
        remove->setProperty("tone", QStringLiteral("danger"));
        remove->setCursor(Qt::PointingHandCursor);

        m_grid->addWidget(nameBox, gridRow, 0, Qt::AlignTop);
        m_grid->addWidget(dosageBox, gridRow, 1, Qt::AlignTop);
        m_grid->addWidget(remove, gridRow, 2, Qt::AlignTop | Qt::AlignLeft);
        ++gridRow;
        m_cells << nameBox << dosageBox << remove;
        m_rows.append({name, dosage, remove});

        connect(name, &QLineEdit::textEdited, this,
                [this, key](const QString& text) { m_editor.setPendingName(key, text); });
        connect(dosage, &QLineEdit::textEdited, this,
                [this, key](const QString& text) { m_editor.setPendingDosageText(key, text); });
        connect(remove, &QPushButton::clicked, this, [this, key] { m_editor.removePending(key); });
    }
    setVisible(!pending.isEmpty());
    refreshBusy();
}

void PendingHerbsSection::refreshBusy() {
    const bool busy = m_editor.busy();
    m_rematch->setBusy(busy);
    m_rematch->setEnabled(!busy);
    for (const Row& row : std::as_const(m_rows)) {
        row.name->setEnabled(!busy);
        row.dosage->setEnabled(!busy);
        row.remove->setEnabled(!busy);
    }
}

QLineEdit* PendingHerbsSection::nameField(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].name : nullptr;
}

QLineEdit* PendingHerbsSection::dosageField(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].dosage : nullptr;
}

} // namespace hc
