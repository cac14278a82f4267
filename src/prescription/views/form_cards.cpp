#include "prescription/views/form_cards.h"

#include "core/formats.h"
#include "prescription/draft_rules.h"
#include "prescription/prescription_form.h"
#include "prescription/usage_lines.h"
#include "prescription/views/form_style.h"
#include "ui/flow_layout.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace hc {

namespace {

void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void setLine(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QStringList visibleTexts(const QList<QLabel*>& labels) {
    QStringList texts;
    for (QLabel* label : labels) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

} // namespace

FormCard::FormCard(int index, const QString& title, const QString& emptyText, QWidget* parent)
    : ActivatableRow(parent),
      m_index(plainLabel(QString::number(index), QStringLiteral("rxCardIndex"))),
      m_status(plainLabel(QString(), QStringLiteral("rxStatus"))),
      m_empty(plainLabel(emptyText, QStringLiteral("rxEmpty"))), m_contentBox(new QWidget),
      m_content(new QVBoxLayout(m_contentBox)) {
    setObjectName(QStringLiteral("rxCard"));
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(title);
    m_index->setFixedSize(22, 22);
    m_index->setAlignment(Qt::AlignCenter);
    m_status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(m_index);
    head->addWidget(plainLabel(title, QStringLiteral("rxCardTitle")));
    head->addStretch(1);
    head->addWidget(m_status);

    m_content->setContentsMargins(32, 0, 0, 0);
    m_content->setSpacing(6);
    m_empty->setContentsMargins(32, 0, 0, 0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    column->addLayout(head);
    column->addWidget(m_empty);
    column->addWidget(m_contentBox);
    column->addStretch(1);
    setDone(false);
    showContent(false);
}

void FormCard::setDone(bool done) {
    m_done = done;
    m_status->setText(done ? QStringLiteral("已完成") : QStringLiteral("待填写"));
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_status),
                            static_cast<QWidget*>(m_index)}) {
        widget->setProperty("done", done);
        repolish(widget);
    }
}

void FormCard::showContent(bool shown) {
    m_contentBox->setVisible(shown);
    m_empty->setVisible(!shown);
}

bool FormCard::contentShown() const {
    return !m_contentBox->isHidden();
}

// ---- patient ---------------------------------------------------------------------------------

PatientCard::PatientCard(QWidget* parent)
    : FormCard(1, QStringLiteral("患者信息"), QStringLiteral("点击添加患者信息"), parent),
      m_name(plainLabel(QString(), QStringLiteral("rxPrimary"))),
      m_phone(plainLabel(QString(), QStringLiteral("rxLine"))),
      m_symptoms(plainLabel(QString(), QStringLiteral("rxLine"))),
      m_syndrome(plainLabel(QString(), QStringLiteral("rxLine"))) {
    for (QLabel* label : {m_name, m_phone, m_symptoms, m_syndrome}) {
        label->setWordWrap(true);
        content()->addWidget(label);
    }
}

void PatientCard::render(const PrescriptionForm& form) {
    const auto& patient = form.draft().patientInfo;
    setDone(form.steps().at(0));
    showContent(patient.has_value());
    if (!patient)
        return;
    QStringList head{patient->name};
    const QString gender = genderForDisplay(patient->gender);
    if (!gender.isEmpty())
        head.append(gender);
    if (patient->age && std::isfinite(*patient->age))
        head.append(QStringLiteral("%1岁").arg(static_cast<qint64>(*patient->age)));
    setLine(m_name, head.join(QStringLiteral("  ")));
    setLine(m_phone, patient->phone);
    setLine(m_symptoms, patient->symptoms.trimmed().isEmpty()
                            ? QString()
                            : QStringLiteral("症候：%1").arg(patient->symptoms.trimmed()));
    setLine(m_syndrome, patient->syndrome.trimmed().isEmpty()
                            ? QString()
                            : QStringLiteral("辨证：%1").arg(patient->syndrome.trimmed()));
}

QStringList PatientCard::lines() const {
    return contentShown() ? visibleTexts({m_name, m_phone, m_symptoms, m_syndrome}) : QStringList();
}

// ---- address ---------------------------------------------------------------------------------

DeliveryCard::DeliveryCard(QWidget* parent)
    : FormCard(2, QStringLiteral("收货信息"), QStringLiteral("点击添加收货地址"), parent),
      m_receiver(plainLabel(QString(), QStringLiteral("rxPrimary"))),
      m_region(plainLabel(QString(), QStringLiteral("rxLine"))),
      m_detail(plainLabel(QString(), QStringLiteral("rxLine"))) {
    for (QLabel* label : {m_receiver, m_region, m_detail}) {
        label->setWordWrap(true);
        content()->addWidget(label);
    }
}

void DeliveryCard::render(const PrescriptionForm& form) {
    const auto& address = form.draft().selectedAddress;
    setDone(form.steps().at(1));
    showContent(address.has_value());
    if (!address)
        return;
    setLine(m_receiver, QStringList{address->receiverName, address->phone}.join(u"  "));
    setLine(m_region,
            QStringList{address->province, address->city, address->district}.join(u' ').trimmed());
    setLine(m_detail, address->detailAddress);
}

QStringList DeliveryCard::lines() const {
    return contentShown() ? visibleTexts({m_receiver, m_region, m_detail}) : QStringList();
}

// ---- herbs -----------------------------------------------------------------------------------

HerbsCard::HerbsCard(QWidget* parent)
    : FormCard(3, QStringLiteral("药材信息"), QStringLiteral("点击选择药材"), parent),
      m_pharmacy(plainLabel(QString(), QStringLiteral("rxLine"))),
      m_count(plainLabel(QString(), QStringLiteral("rxFigure"))),
      m_weight(plainLabel(QString(), QStringLiteral("rxFigure"))), m_chipBox(new QWidget),
      m_chips(new FlowLayout(m_chipBox, 6)) {
    auto* figures = new QHBoxLayout;
    figures->setSpacing(6);
    figures->addWidget(m_count);
    figures->addWidget(plainLabel(QStringLiteral("已选药材"), QStringLiteral("rxCaption")));
    figures->addSpacing(24);
    figures->addWidget(m_weight);
    figures->addWidget(plainLabel(QStringLiteral("药材总量"), QStringLiteral("rxCaption")));
    figures->addStretch(1);
    content()->addWidget(m_pharmacy);
    content()->addLayout(figures);
    content()->addWidget(m_chipBox);
}

void HerbsCard::render(const PrescriptionForm& form) {
    const DraftState& draft = form.draft();
    setDone(form.steps().at(2));
    showContent(!draft.selectedMedicines.isEmpty());
    m_pharmacy->setText(draft.selectedPharmacy ? draft.selectedPharmacy->name
                                               : QStringLiteral("未选择药房"));
    double grams = 0;
    for (const MedicineItem& item : draft.selectedMedicines)
        grams += item.dosage;
    m_count->setText(QStringLiteral("%1 味").arg(draft.selectedMedicines.size()));
    m_weight->setText(formatDose(grams) + u'g');
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const qsizetype total = draft.selectedMedicines.size();
    for (qsizetype i = 0; i < std::min<qsizetype>(total, shownHerbs); ++i) {
        const MedicineItem& item = draft.selectedMedicines.at(i);
        QString chip = item.name + u' ' + formatDose(item.dosage) + item.unit;
        if (item.note)
            chip += QStringLiteral(" · ") + *item.note;
        m_chips->addWidget(plainLabel(chip, QStringLiteral("rxChip")));
    }
    if (total > shownHerbs)
        m_chips->addWidget(
            plainLabel(QStringLiteral("+%1").arg(total - shownHerbs), QStringLiteral("rxChip")));
}

QStringList HerbsCard::chips() const {
    QStringList texts;
    for (int i = 0; i < m_chips->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(m_chips->itemAt(i)->widget()))
            texts.append(label->text());
    }
    return texts;
}

QString HerbsCard::figures() const {
    return m_count->text() + u' ' + m_weight->text();
}

// ---- details ---------------------------------------------------------------------------------

DetailsCard::DetailsCard(QWidget* parent)
    : FormCard(4, QStringLiteral("开方详情"), QStringLiteral("点击设置开方详情"), parent),
      m_form(plainLabel(QString(), QStringLiteral("rxPrimary"))),
      m_processing(plainLabel(QString(), QStringLiteral("rxLine"))),
      m_problem(plainLabel(QString(), QStringLiteral("rxAlert"))),
      m_mode(plainLabel(QString(), QStringLiteral("rxLine"))),
      m_advice(plainLabel(QString(), QStringLiteral("rxLine"))) {
    for (QLabel* label : {m_form, m_processing, m_problem, m_mode, m_advice}) {
        label->setWordWrap(true);
        content()->addWidget(label);
    }
}

void DetailsCard::render(const PrescriptionForm& form) {
    const DraftState& draft = form.draft();
    setDone(form.steps().at(3));
    // A named form the service does not offer is shown as such, never left out.
    const bool shown = !draft.selectedMedicines.isEmpty() &&
                       !draft.medicalAdvice.trimmed().isEmpty() &&
                       (draft.dosageForm.served || draft.dosageForm.key);
    showContent(shown);
    if (!shown)
        return;
    const bool wholeDoses = form.dosesValid() && draft.doses > 0;
    m_form->setText(dosageFormName(draft.dosageForm) + QStringLiteral("  ·  ") +
                    (wholeDoses ? QStringLiteral("%1付").arg(static_cast<qint64>(draft.doses))
                                : QStringLiteral("付数待填写")));
    const QString option = processingOptionLabel(
        draft.dosageForm.served, draft.selectedProcessingOption.value_or(QString()));
    setLine(m_processing,
            option.isEmpty() ? QString() : QStringLiteral("制作方式：%1").arg(option));
    setLine(m_problem, dosageFormProblem(draft).value_or(QString()));
    // The usage as it is sent: the first line of each kind.
    const UsageLines usage = parseUsageLines(draft.medicalAdvice);
    setLine(m_mode, usage.decoctionMethod
                        ? QStringLiteral("服用方式：%1").arg(*usage.decoctionMethod)
                        : QString());
    setLine(m_advice, usage.usageFrequency
                          ? QStringLiteral("服用次数：%1").arg(*usage.usageFrequency)
                          : QString());
}

QStringList DetailsCard::lines() const {
    return contentShown() ? visibleTexts({m_form, m_processing, m_problem, m_mode, m_advice})
                          : QStringList();
}

} // namespace hc
