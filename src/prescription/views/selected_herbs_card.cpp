#include "prescription/views/selected_herbs_card.h"

#include "core/formats.h"
#include "prescription/medicine_editor.h"
#include "prescription/views/herb_safety_tags.h"
#include "prescription/views/template_style.h"
#include "ui/plain_tooltip.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

QString amountText(double value) {
    return u'¥' + QString::number(value, 'f', 2);
}

QToolButton* stepButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("stepButton"));
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFixedSize(28, 28);
    return button;
}

} // namespace

void PriceLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    Q_EMIT doubleClicked();
    event->accept();
}

SelectedHerbsCard::SelectedHerbsCard(MedicineEditor& editor, QWidget* parent)
    : QFrame(parent), m_editor(editor), m_count(plainLabel(QString(), QStringLiteral("tplMeta"))),
      m_clear(new QPushButton(QStringLiteral("清空"))), m_states(new QStackedWidget),
      m_scroll(new QScrollArea), m_list(nullptr),
      m_footerCount(plainLabel(QString(), QStringLiteral("tplRowText"))),
      m_footerGrams(plainLabel(QString(), QStringLiteral("tplRowText"))),
      m_estimate(new PriceLabel) {
    setObjectName(QStringLiteral("tplSection"));
    m_clear->setProperty("variant", QStringLiteral("text"));
    m_clear->setCursor(Qt::PointingHandCursor);
    connect(m_clear, &QPushButton::clicked, &editor, &MedicineEditor::clearLines);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(plainLabel(QStringLiteral("已选药材"), QStringLiteral("tplSectionTitle")));
    heading->addWidget(m_count);
    heading->addStretch(1);
    heading->addWidget(m_clear);

    auto* listBox = new QWidget;
    listBox->setObjectName(QStringLiteral("medicineList"));
    m_list = new QVBoxLayout(listBox);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    m_list->addStretch(1);
    m_scroll->setWidget(listBox);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setObjectName(QStringLiteral("medicineScroll"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_states->addWidget(makeEmptyState(QStringLiteral("prescription"),
                                       QStringLiteral("暂无已选药材"),
                                       QStringLiteral("从左侧搜索并添加药材")));
    m_states->addWidget(m_scroll);

    m_estimate->setObjectName(QStringLiteral("medicineEstimate"));
    m_estimate->setTextFormat(Qt::PlainText);
    m_estimate->setToolTip(QStringLiteral("双击切换实际价格"));
    connect(m_estimate, &PriceLabel::doubleClicked, &editor, &MedicineEditor::toggleRealPrice);
    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("medicineFooter"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 10, 16, 10);
    footerRow->setSpacing(16);
    footerRow->addWidget(m_footerCount);
    footerRow->addWidget(m_footerGrams);
    footerRow->addStretch(1);
    footerRow->addWidget(plainLabel(QStringLiteral("预估费用"), QStringLiteral("tplMeta")));
    footerRow->addWidget(m_estimate);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(8);
    auto* headBox = new QHBoxLayout;
    headBox->setContentsMargins(16, 0, 16, 0);
    headBox->addLayout(heading);
    column->addLayout(headBox);
    column->addWidget(m_states, 1);
    column->addWidget(footer);

    connect(&editor, &MedicineEditor::linesChanged, this, &SelectedHerbsCard::sync);
    connect(&editor, &MedicineEditor::stateChanged, this, &SelectedHerbsCard::refresh);
    sync();
}

SelectedHerbsCard::Row SelectedHerbsCard::makeRow(quint64 key) {
    Row row;
    row.box = new QWidget;
    row.box->setObjectName(QStringLiteral("tplRow"));
    row.box->setAttribute(Qt::WA_StyledBackground);
    row.name = plainLabel(QString(), QStringLiteral("tplRowTitle"), row.box);
    row.missing = makeTag(QStringLiteral("请填写用量"), QStringLiteral("warning"), row.box);
    row.remove = new QToolButton(row.box);
    row.remove->setObjectName(QStringLiteral("cardIconButton"));
    row.remove->setIcon(svgIcon(QStringLiteral("delete"), theme::textTertiary));
    row.remove->setToolTip(QStringLiteral("移除"));
    row.remove->setCursor(Qt::PointingHandCursor);
    row.remove->setFocusPolicy(Qt::StrongFocus);
    row.minus = stepButton(QStringLiteral("−"), row.box);
    row.dosage = new QPushButton(row.box);
    row.dosage->setObjectName(QStringLiteral("dosageButton"));
    row.dosage->setCursor(Qt::PointingHandCursor);
    row.dosage->setMinimumWidth(64);
    row.plus = stepButton(QStringLiteral("+"), row.box);
    row.price = new PriceLabel(row.box);
    row.price->setObjectName(QStringLiteral("tplMeta"));
    row.price->setTextFormat(Qt::PlainText);
    row.total = plainLabel(QString(), QStringLiteral("medicineLineTotal"), row.box);
    row.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.total->setMinimumWidth(72);
    row.safety = new HerbSafetyTags(row.box);
    row.note = new QLineEdit(row.box);
    row.note->setObjectName(QStringLiteral("herbNote"));
    row.note->setPlaceholderText(QStringLiteral("煎法备注，如先煎、后下、包煎"));
    row.note->setMaxLength(30);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(row.name);
    top->addWidget(row.missing);
    top->addStretch(1);
    top->addWidget(row.remove);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(row.minus);
    bottom->addWidget(row.dosage);
    bottom->addWidget(row.plus);
    bottom->addSpacing(12);
    bottom->addWidget(row.price);
    bottom->addStretch(1);
    bottom->addWidget(row.total);
    auto* column = new QVBoxLayout(row.box);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(row.safety);
    column->addLayout(bottom);
    column->addWidget(row.note);

    connect(row.remove, &QToolButton::clicked, this, [this, key] { m_editor.removeLine(key); });
    connect(row.minus, &QToolButton::clicked, this, [this, key] { m_editor.stepDosage(key, -1); });
    connect(row.plus, &QToolButton::clicked, this, [this, key] { m_editor.stepDosage(key, 1); });
    connect(row.dosage, &QPushButton::clicked, this,
            [this, key] { Q_EMIT dosageDialogRequested(key); });
    connect(row.price, &PriceLabel::doubleClicked, &m_editor, &MedicineEditor::toggleRealPrice);
    connect(row.note, &QLineEdit::editingFinished, this,
            [this, key, field = row.note] { m_editor.setNote(key, field->text()); });
    return row;
}

void SelectedHerbsCard::sync() {
    QList<quint64> order;
    for (const MedicineEditor::Line& line : m_editor.lines())
        order.append(line.key);
    // The focus of a removed row goes to the row that takes its place.
    qsizetype focusAt = -1;
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        const quint64 key = m_order[i];
        if (order.contains(key))
            continue;
        const Row gone = m_rows.take(key);
        if (gone.box->isAncestorOf(QApplication::focusWidget()))
            focusAt = i;
        gone.box->hide();
        gone.box->deleteLater();
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (!m_rows.contains(order[i]))
            m_rows.insert(order[i], makeRow(order[i]));
        m_list->insertWidget(int(i), m_rows[order[i]].box);
    }
    m_order = order;
    refresh();
    if (focusAt >= 0 && !order.isEmpty())
        m_rows[order[std::min(focusAt, order.size() - 1)]].remove->setFocus();
}

void SelectedHerbsCard::refresh() {
    const QList<HerbSafetyFinding> findings = m_editor.safetyFindings();
    qsizetype lineAt = 0;
    for (const MedicineEditor::Line& line : m_editor.lines()) {
        const qsizetype index = lineAt++;
        const auto found = m_rows.constFind(line.key);
        if (found == m_rows.constEnd())
            continue; // its row comes with the next sync
        const Row& row = found.value();
        const MedicineItem& item = line.item;
        const bool has = item.dosage > 0;
        const double price = m_editor.shownPrice(item);
        row.name->setText(item.name);
        row.missing->setVisible(!has);
        row.remove->setAccessibleName(QStringLiteral("移除%1").arg(item.name));
        row.minus->setAccessibleName(QStringLiteral("减少%1用量").arg(item.name));
        setPlainToolTip(row.minus, row.minus->accessibleName());
        row.plus->setAccessibleName(QStringLiteral("增加%1用量").arg(item.name));
        setPlainToolTip(row.plus, row.plus->accessibleName());
        row.dosage->setText(has ? formatDose(item.dosage) + item.unit : QStringLiteral("0"));
        // Typing is not overwritten; the line's note is taken when the field is left.
        if (!row.note->hasFocus() && row.note->text() != item.note.value_or(QString()))
            row.note->setText(item.note.value_or(QString()));
        row.note->setAccessibleName(QStringLiteral("%1煎法备注").arg(item.name));
        row.dosage->setAccessibleName(QStringLiteral("%1用量").arg(item.name));
        row.price->setText(priceText(price, item.unit));
        row.total->setText(amountText(has ? price * item.dosage : 0));
        row.minus->setEnabled(item.dosage >= 1); // a smaller step would go below nothing
        row.safety->showFor(findings, index);
    }
    const qsizetype count = m_editor.lines().size();
    m_count->setText(QStringLiteral("%1 味").arg(count));
    m_clear->setVisible(count > 0);
    m_states->setCurrentWidget(count > 0 ? static_cast<QWidget*>(m_scroll) : m_states->widget(0));
    m_footerCount->setText(QStringLiteral("%1 味").arg(count));
    m_footerGrams->setText(formatDose(m_editor.totalDosage()) + u'g');
    m_estimate->setText(amountText(m_editor.estimate()));
}

const SelectedHerbsCard::Row* SelectedHerbsCard::row(int index) const {
    if (index < 0 || index >= m_order.size())
        return nullptr;
    const auto found = m_rows.constFind(m_order[index]);
    return found == m_rows.constEnd() ? nullptr : &found.value();
}

QString SelectedHerbsCard::footerText() const {
    return QStringLiteral("%1 %2 预估费用 %3")
        .arg(m_footerCount->text(), m_footerGrams->text(), m_estimate->text());
}

} // namespace hc
