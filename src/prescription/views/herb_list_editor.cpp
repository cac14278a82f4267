#include "prescription/views/herb_list_editor.h"

#include "prescription/recognition_review.h"
#include "prescription/views/template_style.h"
#include "ui/plain_tooltip.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

QString dosageText(double dosage) {
    return dosage > 0 ? QString::number(dosage, 'g', 12) : QString();
}

void setWarning(QWidget* field, bool warning) {
    if (field->property("warning").toBool() == warning)
        return;
    field->setProperty("warning", warning);
    field->style()->unpolish(field);
    field->style()->polish(field);
}

} // namespace

HerbListEditor::HerbListEditor(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)),
      m_count(plainLabel(QString(), QStringLiteral("tplMeta"))),
      m_total(plainLabel(QString(), QStringLiteral("tplMeta"))),
      m_overflow(plainLabel(QString(), QStringLiteral("tplHint"))), m_scroll(new QScrollArea),
      m_listBox(new QWidget), m_grid(new QGridLayout),
      m_empty(makeEmptyState(QStringLiteral("prescription"), QStringLiteral("未识别到药材"),
                             m_options.emptyHint)),
      m_footnote(
          plainLabel(QStringLiteral("药库匹配成功的药材先导入；缺药名、缺用量或未匹配的药材，"
                                    "会保留在开方页的待处理列表中。"),
                     QStringLiteral("tplHint"))),
      m_undoBar(new QFrame), m_undoLabel(plainLabel(QString(), QStringLiteral("undoText"))),
      m_undoButton(new QPushButton(QStringLiteral("撤销"))) {
    applyTemplateStyle(this);
    m_overflow->setProperty("tone", QStringLiteral("muted"));
    m_footnote->setProperty("tone", QStringLiteral("muted"));
    m_footnote->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(plainLabel(QStringLiteral("药材明细"), QStringLiteral("tplSectionTitle")));
    head->addWidget(m_count);
    head->addWidget(m_total);
    head->addStretch(1);
    auto* add = new QPushButton(QStringLiteral("添加"));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, &HerbListEditor::addRow);
    head->addWidget(add);
    column->addLayout(head);
    column->addWidget(m_overflow);

    auto* listColumn = new QVBoxLayout(m_listBox);
    listColumn->setContentsMargins(0, 0, 8, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(8);
    listColumn->addLayout(m_grid);
    for (int c = 0; c < std::max(1, m_options.columns); ++c) {
        auto* captions = new QWidget(m_listBox);
        auto* line = new QHBoxLayout(captions);
        line->setContentsMargins(30, 0, 0, 0);
        line->addWidget(plainLabel(QStringLiteral("药名"), QStringLiteral("tplMeta")), 3);
        line->addWidget(plainLabel(QStringLiteral("每剂用量"), QStringLiteral("tplMeta")), 2);
        line->addSpacing(48);
        m_captions.append(captions);
    }
    listColumn->addStretch(1);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_listBox);
    m_scroll->setObjectName(QStringLiteral("addressScroll"));
    m_listBox->setObjectName(QStringLiteral("addressList"));
    m_scroll->setMaximumHeight(m_options.maxHeight);
    column->addWidget(m_scroll);
    column->addWidget(m_empty);

    m_undoBar->setObjectName(QStringLiteral("undoBar"));
    auto* undoLine = new QHBoxLayout(m_undoBar);
    undoLine->setContentsMargins(14, 6, 8, 6);
    undoLine->addWidget(m_undoLabel, 1);
    m_undoButton->setCursor(Qt::PointingHandCursor);
    undoLine->addWidget(m_undoButton);
    m_undoBar->installEventFilter(this);
    m_undoButton->installEventFilter(this);
    m_undoBar->hide();
    column->addWidget(m_undoBar);
    column->addWidget(m_footnote);

    connect(m_undoButton, &QPushButton::clicked, this, &HerbListEditor::undo);
    connect(&m_editing, &HerbListEditing::rowsReset, this, &HerbListEditor::relayout);
    connect(&m_editing, &HerbListEditing::rowEdited, this, [this](quint64 key) {
        refreshRow(key);
        refreshHeader();
    });
    connect(&m_editing, &HerbListEditing::undoChanged, this, &HerbListEditor::refreshUndo);
    relayout();
}

void HerbListEditor::setMaxListHeight(int height) {
    m_options.maxHeight = height;
    m_scroll->setMaximumHeight(height);
    relayout();
}

HerbListEditor::RowWidgets HerbListEditor::makeRow(quint64 key) {
    RowWidgets row;
    row.box = new QWidget(m_listBox);
    auto* outer = new QVBoxLayout(row.box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(3);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    row.number = plainLabel(QString(), QStringLiteral("tplMeta"), row.box);
    row.number->setFixedWidth(22);
    line->addWidget(row.number);
    const RecognizedMedicine& herb = m_editing.rows().at(m_editing.indexOf(key)).herb;
    row.name = new QLineEdit(herb.name, row.box);
    row.name->setObjectName(QStringLiteral("herbField"));
    row.name->setPlaceholderText(QStringLiteral("药名"));
    line->addWidget(row.name, 3);
    row.dosage = new QLineEdit(dosageText(herb.dosage), row.box);
    row.dosage->setObjectName(QStringLiteral("herbField"));
    row.dosage->setPlaceholderText(QStringLiteral("用量"));
    row.dosage->setMaximumWidth(110);
    line->addWidget(row.dosage, 2);
    line->addWidget(plainLabel(QStringLiteral("g"), QStringLiteral("tplMeta"), row.box));
    row.remove = new QToolButton(row.box);
    row.remove->setObjectName(QStringLiteral("cardIconButton"));
    row.remove->setIcon(svgIcon(QStringLiteral("delete"), theme::textTertiary));
    row.remove->setCursor(Qt::PointingHandCursor);
    row.remove->setFocusPolicy(Qt::StrongFocus);
    line->addWidget(row.remove);
    outer->addLayout(line);
    row.hints = new QVBoxLayout;
    row.hints->setContentsMargins(30, 0, 0, 0);
    row.hints->setSpacing(1);
    outer->addLayout(row.hints);

    connect(row.name, &QLineEdit::textEdited, this,
            [this, key](const QString& text) { m_editing.setName(key, text); });
    connect(row.dosage, &QLineEdit::textEdited, this,
            [this, key](const QString& text) { m_editing.setDosageText(key, text); });
    connect(row.remove, &QToolButton::clicked, this, [this, key] { removeRow(key); });
    return row;
}

void HerbListEditor::relayout() {
    const QList<HerbListEditing::Row>& rows = m_editing.rows();
    // Widgets of rows that are gone go; the others stay as they are.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (m_editing.indexOf(it.key()) < 0) {
            it->box->hide();
            it->box->deleteLater();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    const int columns = int(m_captions.size());
    for (int c = 0; c < columns; ++c) {
        m_grid->addWidget(m_captions.at(c), 0, c);
        m_grid->setColumnStretch(c, 1);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const quint64 key = rows.at(i).key;
        if (!m_rows.contains(key))
            m_rows.insert(key, makeRow(key));
        m_grid->addWidget(m_rows.value(key).box, 1 + int(i / columns), int(i % columns));
        m_rows.value(key).box->show();
        refreshRow(key);
    }
    m_scroll->setVisible(!rows.isEmpty());
    m_empty->setVisible(rows.isEmpty());
    m_footnote->setVisible(!rows.isEmpty());
    refreshHeader();
}

void HerbListEditor::refreshRow(quint64 key) {
    const qsizetype index = m_editing.indexOf(key);
    if (index < 0 || !m_rows.contains(key))
        return;
    const RowWidgets& row = m_rows[key];
    const RecognizedMedicine& herb = m_editing.rows().at(index).herb;
    const int number = int(index) + 1;
    row.number->setText(QString::number(number));
    row.name->setAccessibleName(QStringLiteral("第 %1 味药名").arg(number));
    row.dosage->setAccessibleName(QStringLiteral("第 %1 味每剂用量（克）").arg(number));
    const QString title = QStringLiteral("移除「%1」").arg(herbDisplayName(herb.name));
    setPlainToolTip(row.remove, title);
    row.remove->setAccessibleName(title);
    setWarning(row.name, herb.name.trimmed().isEmpty());
    setWarning(row.dosage, !(herb.dosage > 0));
    while (QLayoutItem* item = row.hints->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const RowHint& hint : rowHints(herb)) {
        auto* label = plainLabel(hint.text, QStringLiteral("tplHint"), row.box);
        label->setProperty("tone", hint.tone == RowHint::Tone::Warning ? QStringLiteral("warning")
                                                                       : QStringLiteral("muted"));
        label->setWordWrap(true);
        row.hints->addWidget(label);
    }
}

void HerbListEditor::refreshHeader() {
    const QList<RecognizedMedicine> herbs = m_editing.herbs();
    m_count->setText(QStringLiteral("%1 味").arg(herbs.size()));
    m_total->setText(QStringLiteral("每剂合计 %1g").arg(totalGramsText(herbs)));
    m_total->setVisible(!herbs.isEmpty());
    m_overflow->setText(QStringLiteral("共 %1 味药材，请滚动查看完整列表").arg(herbs.size()));
    QTimer::singleShot(0, this, [this] { m_overflow->setVisible(overflowShown()); });
}

bool HerbListEditor::overflowShown() const {
    return m_scroll->isVisibleTo(this) && m_listBox->sizeHint().height() > m_options.maxHeight;
}

void HerbListEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_overflow->setVisible(overflowShown());
}

void HerbListEditor::addRow() {
    const quint64 key = m_editing.addRow();
    if (!m_rows.contains(key))
        return;
    QLineEdit* name = m_rows.value(key).name;
    name->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, this, [this, key] {
        if (m_rows.contains(key))
            m_scroll->ensureWidgetVisible(m_rows.value(key).box);
    });
}

void HerbListEditor::removeRow(quint64 key) {
    const auto index = m_editing.removeRow(key);
    if (!index)
        return;
    const QList<HerbListEditing::Row>& rows = m_editing.rows();
    if (rows.isEmpty()) {
        m_undoButton->setFocus(Qt::OtherFocusReason);
        return;
    }
    const quint64 next = rows.at(std::min(*index, rows.size() - 1)).key;
    if (m_rows.contains(next))
        m_rows.value(next).remove->setFocus(Qt::OtherFocusReason);
}

void HerbListEditor::undo() {
    const auto key = m_editing.undo();
    if (key && m_rows.contains(*key))
        m_rows.value(*key).name->setFocus(Qt::OtherFocusReason);
}

void HerbListEditor::refreshUndo() {
    const auto& removed = m_editing.lastRemoved();
    if (removed)
        m_undoLabel->setText(
            QStringLiteral("已移除「%1」").arg(herbDisplayName(removed->row.herb.name)));
    m_undoBar->setVisible(removed.has_value());
    if (!removed)
        m_undoHolds = 0;
}

bool HerbListEditor::eventFilter(QObject* watched, QEvent* event) {
    const bool bar =
        watched == m_undoBar && (event->type() == QEvent::Enter || event->type() == QEvent::Leave);
    const bool button = watched == m_undoButton &&
                        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut);
    if (bar || button) {
        const bool holding = event->type() == QEvent::Enter || event->type() == QEvent::FocusIn;
        m_undoHolds = std::max(0, m_undoHolds + (holding ? 1 : -1));
        m_editing.setUndoHeld(m_undoHolds > 0);
    }
    return QWidget::eventFilter(watched, event);
}

QString HerbListEditor::undoText() const {
    return m_undoLabel->text();
}

QString HerbListEditor::totalText() const {
    return m_total->isVisibleTo(this) ? m_total->text() : QString();
}

const HerbListEditor::RowWidgets* HerbListEditor::rowAt(int row) const {
    const QList<HerbListEditing::Row>& rows = m_editing.rows();
    if (row < 0 || row >= rows.size())
        return nullptr;
    const auto it = m_rows.constFind(rows.at(row).key);
    return it == m_rows.constEnd() ? nullptr : &*it;
}

QLineEdit* HerbListEditor::nameField(int row) const {
    const RowWidgets* widgets = rowAt(row);
    return widgets ? widgets->name : nullptr;
}

QLineEdit* HerbListEditor::dosageField(int row) const {
    const RowWidgets* widgets = rowAt(row);
    return widgets ? widgets->dosage : nullptr;
}

QToolButton* HerbListEditor::removeButton(int row) const {
    const RowWidgets* widgets = rowAt(row);
    return widgets ? widgets->remove : nullptr;
}

QStringList HerbListEditor::hintsOf(int row) const {
    QStringList texts;
    const RowWidgets* widgets = rowAt(row);
    if (!widgets)
        return texts;
    for (int i = 0; i < widgets->hints->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(widgets->hints->itemAt(i)->widget()))
            texts.append(label->text());
    return texts;
}

} // namespace hc
