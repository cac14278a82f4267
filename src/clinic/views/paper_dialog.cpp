#include "clinic/views/paper_dialog.h"

#include "window/views/close_behavior_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace hc {

namespace {

QLabel* plainText(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    return label;
}

} // namespace

PaperDialog::PaperDialog(QWidget* host)
    : BaseModal(host), m_number(plainText({}, QStringLiteral("dialogText"), this)),
      m_patient(plainText({}, QStringLiteral("dialogText"), this)),
      m_a4(new ChoiceCard(QStringLiteral("A4"), QStringLiteral("标准处方纸"), this)),
      m_a5(new ChoiceCard(QStringLiteral("A5"), QStringLiteral("半张处方纸"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this)),
      m_preview(new QPushButton(QStringLiteral("预览"), this)),
      m_export(new QPushButton(QStringLiteral("导出 PDF"), this)),
      m_print(new QPushButton(QStringLiteral("打印"), this)) {
    setTitle(QStringLiteral("选择打印纸张"));
    setPanelWidth(460);

    auto* facts = new QFormLayout;
    facts->setHorizontalSpacing(14);
    facts->setVerticalSpacing(6);
    facts->addRow(plainText(QStringLiteral("处方号"), QStringLiteral("choiceLine"), this),
                  m_number);
    facts->addRow(plainText(QStringLiteral("患者"), QStringLiteral("choiceLine"), this), m_patient);
    bodyLayout()->addLayout(facts);
    bodyLayout()->addSpacing(6);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(12);
    choices->addWidget(m_a4, 1);
    choices->addWidget(m_a5, 1);
    bodyLayout()->addLayout(choices);
    bodyLayout()->addWidget(plainText(QStringLiteral("打印机面板里也请选择同样纸张。"),
                                      QStringLiteral("choiceLine"), this));

    m_print->setProperty("variant", QStringLiteral("primary"));
    for (QPushButton* button : {m_cancel, m_preview, m_export, m_print})
        button->setCursor(Qt::PointingHandCursor);
    footerLayout()->addWidget(m_cancel);
    footerLayout()->addStretch(1);
    footerLayout()->addWidget(m_preview);
    footerLayout()->addWidget(m_export);
    footerLayout()->addWidget(m_print);

    connect(m_a4, &ChoiceCard::chosen, this, [this] { select(SheetPaper::A4); });
    connect(m_a5, &ChoiceCard::chosen, this, [this] { select(SheetPaper::A5); });
    connect(m_cancel, &QPushButton::clicked, this, &PaperDialog::closeModal);
    connect(m_print, &QPushButton::clicked, this, [this] { choose(Action::Print); });
    connect(m_preview, &QPushButton::clicked, this, [this] { choose(Action::Preview); });
    connect(m_export, &QPushButton::clicked, this, [this] { choose(Action::ExportPdf); });
}

ChoiceCard* PaperDialog::choice(SheetPaper paper) const {
    return paper == SheetPaper::A5 ? m_a5 : m_a4;
}

void PaperDialog::ask(const QString& number, const QString& patient, SheetPaper paper) {
    m_number->setText(number);
    m_patient->setText(patient);
    select(paper);
    open();
}

void PaperDialog::select(SheetPaper paper) {
    m_paper = paper;
    m_a4->setSelected(paper == SheetPaper::A4);
    m_a5->setSelected(paper == SheetPaper::A5);
}

void PaperDialog::choose(Action action) {
    if (!isOpen())
        return;
    closeModal();
    Q_EMIT chosen(action, m_paper);
}

} // namespace hc
