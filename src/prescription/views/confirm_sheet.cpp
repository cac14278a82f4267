#include "prescription/views/confirm_sheet.h"

#include "core/async.h"
#include "core/formats.h"
#include "prescription/views/form_style.h"
#include "prescription/views/safety_findings_block.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QString wholeNumber(double value) {
    return QString::number(static_cast<qint64>(value));
}

QFrame* panelFor(QVBoxLayout* rows) {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("rxPanel"));
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(16, 4, 16, 4);
    box->addLayout(rows);
    return panel;
}

} // namespace

ConfirmSheet::ConfirmSheet(QWidget* host)
    : BaseModal(host), m_summary(new QVBoxLayout), m_herbs(new QVBoxLayout),
      m_advice(plainLabel(QString(), QStringLiteral("rxSheetAdvice"))),
      m_footerTotal(plainLabel(QString(), QStringLiteral("rxSheetTotal"))),
      m_safety(new SafetyFindingsBlock), m_amounts(new QVBoxLayout),
      m_note(
          plainLabel(QStringLiteral("大客户免支付，提交后自动提交松岭"), QStringLiteral("rxNote"))),
      m_cancel(new QPushButton(QStringLiteral("取消"))), m_confirm(new QPushButton) {
    applyFormStyle(this);
    setTitle(QStringLiteral("确认提交处方"));
    for (QVBoxLayout* layout : {m_summary, m_herbs, m_amounts}) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    m_herbsPanel = panelFor(m_herbs);
    m_advice->setWordWrap(true);
    bodyLayout()->setSpacing(14);
    bodyLayout()->addLayout(m_summary);
    bodyLayout()->addWidget(m_herbsPanel);
    bodyLayout()->addWidget(m_advice);
    bodyLayout()->addWidget(m_safety);
    bodyLayout()->addWidget(panelFor(m_amounts));
    bodyLayout()->addWidget(m_note);

    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(false); });
    m_confirm->setProperty("variant", QStringLiteral("primary"));
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, [this] { answer(true); });
    connect(m_safety, &SafetyFindingsBlock::allowsSubmitChanged, m_confirm,
            &QPushButton::setEnabled);
    connect(this, &BaseModal::dismissed, this, [this] { answer(false); });
    footerLayout()->addWidget(plainLabel(QStringLiteral("合计"), QStringLiteral("rxSheetCaption")));
    footerLayout()->addWidget(m_footerTotal);
    footerLayout()->addStretch(1);
    footerLayout()->addWidget(m_cancel);
    footerLayout()->addWidget(m_confirm);
    setPanelWidth(480);
}

void ConfirmSheet::addRow(QVBoxLayout* layout, const QString& caption, const QString& value,
                          bool total) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("rxSheetRow"));
    row->setAttribute(Qt::WA_StyledBackground, layout == m_summary);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 9, 0, 9);
    line->addWidget(plainLabel(caption, QStringLiteral("rxSheetCaption")));
    line->addStretch(1);
    line->addWidget(
        plainLabel(value, total ? QStringLiteral("rxSheetTotal") : QStringLiteral("rxSheetValue")));
    layout->addWidget(row);
    m_rows.append(caption + u'=' + value);
}

void ConfirmSheet::addHerbRow(const MedicineItem& herb) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("rxSheetRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 7, 0, 7);
    line->setSpacing(8);
    line->addWidget(plainLabel(herb.name, QStringLiteral("rxSheetValue")));
    QString text = herb.name + u'=' + formatDose(herb.dosage) + herb.unit;
    if (herb.note) {
        line->addWidget(plainLabel(*herb.note, QStringLiteral("rxSheetNote")));
        text += QStringLiteral("  ") + *herb.note;
    }
    line->addStretch(1);
    line->addWidget(
        plainLabel(formatDose(herb.dosage) + herb.unit, QStringLiteral("rxSheetValue")));
    m_herbs->addWidget(row);
    m_rows.append(text);
}

void ConfirmSheet::fill(const SheetFigures& figures) {
    clearLayout(m_summary);
    clearLayout(m_herbs);
    clearLayout(m_amounts);
    m_rows.clear();
    addRow(m_summary, QStringLiteral("患者姓名"), figures.patientName);
    if (figures.patentName)
        addRow(m_summary, *figures.patentName, wholeNumber(figures.doses) + QStringLiteral("天"));
    else
        addRow(m_summary, QStringLiteral("药材数量"),
               QString::number(figures.herbCount) + QStringLiteral("味"));
    addRow(m_summary, QStringLiteral("开方付数"),
           wholeNumber(figures.doses) + QStringLiteral("付"));
    if (!figures.dosageForm.isEmpty())
        addRow(m_summary, QStringLiteral("剂型"), figures.dosageForm);
    if (!figures.processingOption.isEmpty())
        addRow(m_summary, QStringLiteral("制作方式"), figures.processingOption);
    for (const MedicineItem& herb : figures.herbs)
        addHerbRow(herb);
    m_herbsPanel->setVisible(!figures.herbs.isEmpty());
    m_advice->setText(figures.advice.isEmpty() ? QString()
                                               : QStringLiteral("医嘱：") + figures.advice);
    m_advice->setVisible(!figures.advice.isEmpty());
    if (!figures.advice.isEmpty())
        m_rows.append(QStringLiteral("医嘱=") + figures.advice);
    addRow(m_amounts, QStringLiteral("药材费用"), moneyText(figures.medicineFee));
    addRow(m_amounts, QStringLiteral("制作费用"), moneyText(figures.processingFee));
    addRow(m_amounts, QStringLiteral("包装方式"), figures.packagingName);
    addRow(m_amounts, QStringLiteral("发货包装费"), moneyText(figures.packagingFee));
    addRow(m_amounts, QStringLiteral("配送费用"), moneyText(figures.shippingFee));
    addRow(m_amounts, QStringLiteral("合计"), moneyText(figures.total), true);
    // The shown prices carry the doctor's coefficient; the payment asks for the order's amount.
    if (figures.chargedTotal)
        addRow(m_amounts, QStringLiteral("实际支付金额"), moneyText(*figures.chargedTotal));
    m_footerTotal->setText(moneyText(figures.total));
    m_safety->setFindings(figures.safety);
    m_safety->acknowledgement()->setChecked(false); // acknowledged anew at every opening
    m_confirm->setEnabled(m_safety->allowsSubmit());
    m_note->setVisible(figures.corporate);
    m_confirm->setText(figures.confirmText);
    setPanelWidth(480); // measures the new content
}

QCoro::Task<bool> ConfirmSheet::run(SheetFigures figures) {
    QPointer<ConfirmSheet> self(this);
    fill(figures);
    m_waiting = true;
    open();
    co_await nextEmission(this, &ConfirmSheet::answered);
    if (!self)
        co_return false;
    co_return m_confirmed;
}

void ConfirmSheet::answer(bool confirmed) {
    // Enter reaches here too: an unacknowledged finding holds the confirmation.
    if (!m_waiting || (confirmed && !m_safety->allowsSubmit()))
        return;
    m_waiting = false;
    m_confirmed = confirmed;
    if (isOpen())
        closeModal();
    Q_EMIT answered(confirmed);
}

QStringList ConfirmSheet::rows() const {
    return m_rows;
}

} // namespace hc
