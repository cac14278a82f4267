#include "clinic/views/patient_rows.h"

#include "ui/avatar_badge.h"
#include "ui/clamped_label.h"
#include "ui/plain_label.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

// Relative widths of 患者姓名, 性别/年龄, 联系电话, 症状, 开方次数, 最近就诊 and the action.
constexpr int columnStretch[] = {20, 11, 14, 26, 9, 12, 8};
constexpr int sidePadding = 16;

QHBoxLayout* columnsLayout(QWidget* owner) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row->setSpacing(12);
    return row;
}

// A cell whose width comes from its column's share alone.
void addCell(QHBoxLayout* row, QWidget* cell, int column) {
    QSizePolicy policy = cell->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    cell->setSizePolicy(policy);
    row->addWidget(cell, columnStretch[column]);
}

} // namespace

PatientTableHead::PatientTableHead(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("patientTableHead"));
    setFixedHeight(42);
    auto* row = columnsLayout(this);
    const QStringList titles{QStringLiteral("患者姓名"), QStringLiteral("性别/年龄"),
                             QStringLiteral("联系电话"), QStringLiteral("症状"),
                             QStringLiteral("开方次数"), QStringLiteral("最近就诊"),
                             QStringLiteral("操作")};
    for (int column = 0; column < titles.size(); ++column)
        addCell(row, plainLabel(titles.at(column), "patientHeadCell", this), column);
}

PatientRow::PatientRow(const PatientListItem& item, QWidget* parent)
    : ActivatableRow(parent), m_item(item) {
    setObjectName(QStringLiteral("patientRow"));
    connect(this, &ActivatableRow::triggered, this, [this] { Q_EMIT activated(m_item); });
    setAccessibleName(item.name);
    setMinimumHeight(64);
    auto* row = columnsLayout(this);
    row->setContentsMargins(sidePadding, 10, sidePadding, 10);

    auto* person = new QWidget(this);
    auto* personRow = new QHBoxLayout(person);
    personRow->setContentsMargins(0, 0, 0, 0);
    personRow->setSpacing(10);
    auto* avatar = new AvatarBadge(34, person);
    avatar->setText(badgeText(item.name));
    avatar->setTone(item.gender == u"女" ? AvatarBadge::Tone::Female : AvatarBadge::Tone::Male);
    personRow->addWidget(avatar);
    auto* name = plainLabel(item.name, "patientName", person);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    personRow->addWidget(name, 1);
    addCell(row, person, 0);

    addCell(
        row,
        plainLabel(QStringLiteral("%1/%2岁").arg(item.gender).arg(item.age), "patientCell", this),
        1);
    addCell(row, plainLabel(item.phone, "patientCell", this), 2);

    auto* symptoms = new QWidget(this);
    auto* symptomColumn = new QVBoxLayout(symptoms);
    symptomColumn->setContentsMargins(0, 0, 0, 0);
    symptomColumn->setSpacing(2);
    if (!item.syndromeName.isEmpty() || item.syndromeDescription.isEmpty()) {
        const bool known = !item.syndromeName.isEmpty();
        auto* syndrome = plainLabel(known ? item.syndromeName : QStringLiteral("暂无诊断记录"),
                                    known ? "patientSyndrome" : "patientMuted", symptoms);
        syndrome->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        symptomColumn->addWidget(syndrome);
    }
    if (!item.syndromeDescription.isEmpty()) {
        auto* description = new ClampedLabel(2, symptoms);
        description->setObjectName(QStringLiteral("patientDescription"));
        description->setText(item.syndromeDescription);
        symptomColumn->addWidget(description);
    }
    addCell(row, symptoms, 3);

    auto* countCell = new QWidget(this);
    auto* countRow = new QHBoxLayout(countCell);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->addWidget(plainLabel(QString::number(item.prescriptionCount), "countTag", countCell),
                        0, Qt::AlignVCenter);
    countRow->addStretch(1);
    addCell(row, countCell, 4);

    addCell(row,
            plainLabel(item.lastVisit.isEmpty() ? QStringLiteral("暂无") : item.lastVisit,
                       "patientCell", this),
            5);

    m_view = new QPushButton(QStringLiteral("查看"), this);
    m_view->setProperty("variant", QStringLiteral("text"));
    m_view->setCursor(Qt::PointingHandCursor);
    m_view->setFocusPolicy(Qt::NoFocus); // the row itself takes the keyboard
    connect(m_view, &QPushButton::clicked, this, [this] { Q_EMIT activated(m_item); });
    auto* actionCell = new QWidget(this);
    auto* actionRow = new QHBoxLayout(actionCell);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(m_view);
    actionRow->addStretch(1);
    addCell(row, actionCell, 6);
}

QStringList PatientRow::cellTexts() const {
    QStringList texts;
    for (const QLabel* label : findChildren<QLabel*>())
        texts.append(label->text());
    for (const ClampedLabel* label : findChildren<ClampedLabel*>())
        texts.append(label->text());
    return texts;
}

} // namespace hc
