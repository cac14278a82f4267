#include "prescription/views/fee_preview_card.h"

#include "prescription/detail_editor.h"
#include "ui/plain_label.h"
#include "ui/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hc {

FeePreviewCard::FeePreviewCard(DetailEditor& editor, bool showAll, QWidget* parent)
    : QFrame(parent), m_editor(editor), m_showAll(showAll),
      m_title(plainLabel({}, QStringLiteral("feeTitle"))), m_spinner(new Spinner(16)),
      m_rows(new QVBoxLayout), m_divider(new QFrame),
      m_total(plainLabel({}, QStringLiteral("feeTotal"))) {
    setObjectName(QStringLiteral("feeCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->addWidget(m_title);
    head->addWidget(m_spinner);
    head->addStretch(1);
    column->addLayout(head);
    m_rows->setSpacing(8);
    column->addLayout(m_rows);
    m_divider->setObjectName(QStringLiteral("feeDivider"));
    m_divider->setFixedHeight(1);
    column->addWidget(m_divider);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(plainLabel(QStringLiteral("制作总费用"), QStringLiteral("feeLabel")));
    totalRow->addStretch(1);
    totalRow->addWidget(m_total);
    column->addLayout(totalRow);

    connect(&editor.fee(), &FeePreviewer::changed, this, &FeePreviewCard::render);
    connect(&editor, &DetailEditor::formChanged, this, &FeePreviewCard::render);
    render();
}

void FeePreviewCard::render() {
    const DosageFormEntry* form = m_editor.form();
    setVisible(m_editor.formKey().has_value());
    m_title->setText((form ? form->name : QStringLiteral("未知")) +
                     QStringLiteral(" - 制作费明细"));
    const FeePreviewer& fee = m_editor.fee();
    m_spinner->setVisible(fee.isCalculating());
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* part = row->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item;
    }
    const QList<ProcessingDetail> rows = visibleFeeRows(fee.breakdown().rows, m_showAll);
    for (const ProcessingDetail& detail : rows) {
        auto* row = new QHBoxLayout;
        row->addWidget(plainLabel(feeRowLabel(detail.label), QStringLiteral("feeLabel")));
        row->addStretch(1);
        row->addWidget(plainLabel(detail.value, QStringLiteral("feeValue")));
        m_rows->addLayout(row);
    }
    m_divider->setVisible(!rows.isEmpty());
    m_total->setText(fee.isCalculating() ? QStringLiteral("计算中...")
                                         : u'¥' + QString::number(fee.breakdown().total, 'f', 2));
}

QStringList FeePreviewCard::shownRows() const {
    QStringList shown;
    for (int i = 0; i < m_rows->count(); ++i) {
        QLayout* row = m_rows->itemAt(i)->layout();
        auto* label = qobject_cast<QLabel*>(row->itemAt(0)->widget());
        auto* value = qobject_cast<QLabel*>(row->itemAt(2)->widget());
        shown.append(label->text() + u'｜' + value->text());
    }
    return shown;
}

QString FeePreviewCard::totalText() const {
    return m_total->text();
}

} // namespace hc
