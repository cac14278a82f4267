#include "prescription/views/form_panels.h"

#include "core/feedback.h"
#include "prescription/draft_store.h"
#include "prescription/prescription_form.h"
#include "prescription/views/form_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace hc {

namespace {

QCoro::Task<> switchPharmacy(QPointer<QComboBox> selector, DraftStore* store, Feedback* feedback,
                             Pharmacy pharmacy) {
    const Status switched = co_await store->selectPharmacy(pharmacy);
    if (!switched) {
        feedback->warning(switched.error().isEmpty() ? QStringLiteral("药房匹配失败，请重新选择")
                                                     : switched.error());
    }
    if (selector) {
        const QSignalBlocker quiet(selector.data());
        selector->setCurrentIndex(0);
    }
}

} // namespace

PharmacyReselection::PharmacyReselection(DraftStore& store, Feedback& feedback, QWidget* parent)
    : QFrame(parent), m_store(store), m_feedback(feedback), m_selector(new QComboBox),
      m_reload(new QPushButton(QStringLiteral("重新加载药房"))) {
    setObjectName(QStringLiteral("rxAlert"));
    setAttribute(Qt::WA_StyledBackground);
    m_selector->setMinimumWidth(240);
    m_selector->setAccessibleName(QStringLiteral("复诊药房"));
    connect(m_selector, &QComboBox::activated, this, &PharmacyReselection::choose);
    connect(m_reload, &QPushButton::clicked, this, [this] { m_store.loadPharmacies(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(12);
    row->addWidget(plainLabel(QStringLiteral("原药房已不可用，请选择复诊药房"), QString()), 1);
    row->addWidget(m_selector);
    row->addWidget(m_reload);
}

void PharmacyReselection::render(const PrescriptionForm& form) {
    const DraftState& draft = form.draft();
    setVisible(draft.pharmacyNeedsSelection);
    const QSignalBlocker quiet(m_selector);
    m_selector->clear();
    m_selector->addItem(QStringLiteral("请选择"));
    for (const Pharmacy& pharmacy : draft.pharmacies)
        m_selector->addItem(pharmacy.name, pharmacy.id);
    m_selector->setVisible(!draft.pharmacies.isEmpty());
    m_reload->setVisible(draft.pharmacies.isEmpty());
}

void PharmacyReselection::choose(int index) {
    const QList<Pharmacy>& pharmacies = m_store.state().pharmacies;
    if (index <= 0 || index > pharmacies.size())
        return;
    switchPharmacy(m_selector, &m_store, &m_feedback, pharmacies.at(index - 1));
}

// ---- patent ----------------------------------------------------------------------------------

PatentCard::PatentCard(DraftStore& store, QWidget* parent)
    : QFrame(parent), m_store(store), m_title(plainLabel(QString(), QStringLiteral("rxPrimary"))),
      m_steps(plainLabel(QString(), QStringLiteral("rxMuted"))), m_days(new QSpinBox),
      m_advice(new QPlainTextEdit) {
    setObjectName(QStringLiteral("rxPanel"));
    setAttribute(Qt::WA_StyledBackground);
    m_days->setAccessibleName(QStringLiteral("服用天数"));
    m_days->setSuffix(QStringLiteral(" 天"));
    connect(m_days, &QSpinBox::valueChanged, this, [this](int days) { m_store.setDoses(days); });
    m_advice->setAccessibleName(QStringLiteral("医嘱"));
    m_advice->setTabChangesFocus(true);
    m_advice->setFixedHeight(m_advice->fontMetrics().lineSpacing() * 3 + 18);
    connect(m_advice, &QPlainTextEdit::textChanged, this, [this] {
        if (m_advice->toPlainText() != m_store.state().medicalAdvice)
            m_store.setMedicalAdvice(m_advice->toPlainText());
    });
    auto* days = new QHBoxLayout;
    days->setSpacing(10);
    days->addWidget(plainLabel(QStringLiteral("服用天数"), QStringLiteral("rxCaption")));
    days->addWidget(m_days);
    days->addWidget(m_steps);
    days->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    column->addWidget(plainLabel(QStringLiteral("中成药复诊"), QStringLiteral("rxCardTitle")));
    column->addWidget(m_title);
    column->addLayout(days);
    column->addWidget(plainLabel(QStringLiteral("医嘱"), QStringLiteral("rxCaption")));
    column->addWidget(m_advice);
}

void PatentCard::render(const PrescriptionForm& form) {
    const DraftState& draft = form.draft();
    setVisible(draft.middlePatent.has_value());
    if (!draft.middlePatent)
        return;
    const MiddlePatent& patent = *draft.middlePatent;
    m_title->setText(QStringLiteral("%1 · %2").arg(
        patent.name, draft.selectedPharmacy ? draft.selectedPharmacy->name : QString()));
    const QSignalBlocker quiet(m_days);
    m_days->setRange(std::max(1, patent.stepDays), std::max(patent.stepDays, patent.maxDays));
    m_days->setSingleStep(std::max(1, patent.stepDays));
    m_days->setValue(static_cast<int>(draft.doses));
    m_steps->setText(
        QStringLiteral("每次增加 %1 天，最多 %2 天").arg(patent.stepDays).arg(patent.maxDays));
    if (m_advice->toPlainText() != draft.medicalAdvice) {
        const QSignalBlocker quietAdvice(m_advice);
        m_advice->setPlainText(draft.medicalAdvice);
    }
}

// ---- pending herbs ---------------------------------------------------------------------------

PendingNotice::PendingNotice(QWidget* parent)
    : QFrame(parent), m_text(plainLabel(QString(), QString())) {
    setObjectName(QStringLiteral("rxAlert"));
    setAttribute(Qt::WA_StyledBackground);
    auto* button = new QPushButton(QStringLiteral("处理待核对药材"));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, &PendingNotice::reviewRequested);
    m_text->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(12);
    row->addWidget(m_text, 1);
    row->addWidget(button);
}

void PendingNotice::render(const PrescriptionForm& form) {
    const qsizetype count = form.draft().pendingOcrMedicines.size();
    setVisible(count > 0);
    m_text->setText(QStringLiteral("识方有 %1 味药材待核对，已匹配药材已加入处方。").arg(count));
}

// ---- packaging -------------------------------------------------------------------------------

PackagingRow::PackagingRow(QWidget* parent)
    : QFrame(parent),
      m_alert(plainLabel(QStringLiteral("原包装已变更或尚未核实，请选择本次发货包装。"),
                         QStringLiteral("rxAlert"))),
      m_button(new QPushButton) {
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setAccessibleName(QStringLiteral("包装方式"));
    connect(m_button, &QPushButton::clicked, this, &PackagingRow::pressed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_alert);
    auto* row = new QHBoxLayout;
    row->addWidget(m_button);
    row->addStretch(1);
    column->addLayout(row);
}

void PackagingRow::render(const PrescriptionForm& form) {
    const DraftState& draft = form.draft();
    m_alert->setVisible(draft.packagingNeedsSelection);
    m_button->setText(
        QStringLiteral("包装方式：%1  %2")
            .arg(draft.deliveryPackaging.name, packagingFeeText(draft.deliveryPackaging.fee)));
    m_button->setEnabled(!form.choices().submitting);
}

} // namespace hc
