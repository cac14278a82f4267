#include "prescription/views/detail_processing_card.h"

#include "prescription/detail_editor.h"
#include "prescription/views/detail_editor_parts.h"
#include "prescription/views/fee_preview_card.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

using FieldType = DosageFormField::Type;
constexpr int formColumns = 4;
constexpr int optionColumns = 6;

QPushButton* chip(const QString& text, QWidget* parent = nullptr) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("optionChip"));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* captioned(const QString& caption, bool required, QWidget* field) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(detail::makeCaption(caption, required, field));
    column->addWidget(field);
    return box;
}

} // namespace

DetailProcessingCard::DetailProcessingCard(DetailEditor& editor, bool showAllFees, QWidget* parent)
    : QFrame(parent), m_editor(editor), m_weight(new QLabel), m_fields(new QVBoxLayout),
      m_fee(new FeePreviewCard(editor, showAllFees)) {
    QVBoxLayout* column = detail::makeCard(this, QStringLiteral("制作方式"));

    auto* weightRow = new QHBoxLayout;
    weightRow->addWidget(detail::makeCaption(QStringLiteral("药材重量 (g/付)"), false));
    weightRow->addStretch(1);
    m_weight->setObjectName(QStringLiteral("valueText"));
    m_weight->setText(QString::number(editor.herbWeightPerDose(), 'f', 1) + u'g');
    weightRow->addWidget(m_weight);
    column->addLayout(weightRow);

    column->addWidget(buildDosesRow());
    column->addWidget(buildFormButtons());
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(16);
    column->addLayout(m_fields);
    column->addWidget(m_fee);
    column->addStretch(1);

    connect(&editor, &DetailEditor::formChanged, this, &DetailProcessingCard::refresh);
    connect(&editor, &DetailEditor::dosesChanged, this, &DetailProcessingCard::showDoses);
    refresh();
    showDoses();
}

QWidget* DetailProcessingCard::buildDosesRow() {
    auto* stepper = new QWidget;
    auto* row = new QHBoxLayout(stepper);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_decrease = new QPushButton(QStringLiteral("−"));
    m_decrease->setObjectName(QStringLiteral("stepperButton"));
    m_decrease->setAccessibleName(QStringLiteral("减少付数"));
    m_decrease->setToolTip(QStringLiteral("减少付数"));
    auto* increase = new QPushButton(QStringLiteral("+"));
    increase->setObjectName(QStringLiteral("stepperButton"));
    increase->setAccessibleName(QStringLiteral("增加付数"));
    increase->setToolTip(QStringLiteral("增加付数"));
    m_doses = new QLineEdit;
    m_doses->setObjectName(QStringLiteral("dosesField"));
    m_doses->setPlaceholderText(QStringLiteral("未填写"));
    m_doses->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* unit = new QLabel(QStringLiteral("付"));
    unit->setObjectName(QStringLiteral("unitText"));
    m_dosesError = new QLabel(QStringLiteral("请填写付数（至少 1 付）"));
    m_dosesError->setObjectName(QStringLiteral("inlineError"));
    row->addWidget(m_decrease);
    row->addWidget(m_doses);
    row->addWidget(increase);
    row->addWidget(unit);
    row->addSpacing(8);
    row->addWidget(m_dosesError);
    row->addStretch(1);
    connect(m_decrease, &QPushButton::clicked, &m_editor, &DetailEditor::decreaseDoses);
    connect(increase, &QPushButton::clicked, &m_editor, &DetailEditor::increaseDoses);
    connect(m_doses, &QLineEdit::textEdited, &m_editor, &DetailEditor::setDosesText);
    auto* box = captioned(QStringLiteral("开方数量"), true, stepper);
    m_doses->setAccessibleName(QStringLiteral("开方数量"));
    return box;
}

void DetailProcessingCard::showDoses() {
    if (m_doses->text() != m_editor.dosesText()) {
        const int cursor = m_doses->cursorPosition();
        const int dropped = static_cast<int>(m_doses->text().size() - m_editor.dosesText().size());
        m_doses->setText(m_editor.dosesText());
        m_doses->setCursorPosition(std::max(0, cursor - std::max(0, dropped)));
    }
    const bool invalid = !m_editor.dosesValid();
    m_doses->setProperty("invalid", invalid);
    m_doses->style()->unpolish(m_doses);
    m_doses->style()->polish(m_doses);
    m_dosesError->setVisible(invalid);
    m_decrease->setEnabled(m_editor.doses() > 1);
}

QWidget* DetailProcessingCard::buildFormButtons() {
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* group = new QButtonGroup(grid);
    group->setExclusive(true);
    int index = 0;
    for (const DosageFormEntry& entry : dosageFormCatalogue()) {
        QPushButton* button = chip(entry.name);
        const QString key = entry.key;
        connect(button, &QPushButton::clicked, this, [this, key] { m_editor.chooseForm(key); });
        group->addButton(button);
        m_formButtons.insert(key, button);
        layout->addWidget(button, index / formColumns, index % formColumns);
        ++index;
    }
    return captioned(QStringLiteral("剂型选择"), true, grid);
}

void DetailProcessingCard::refresh() {
    for (auto it = m_formButtons.cbegin(); it != m_formButtons.cend(); ++it)
        it.value()->setChecked(m_editor.formKey() == it.key());
    if (m_builtFor != m_editor.formKey())
        rebuildFields();
    const DosageFormEntry* form = m_editor.form();
    if (!form)
        return;
    for (const DosageFormField& field : form->fields) {
        QWidget* widget = m_fieldWidgets.value(field.key);
        if (field.type == FieldType::Select) {
            const auto buttons = widget->findChildren<QPushButton*>();
            for (QPushButton* button : buttons)
                button->setChecked(m_editor.isChosen(field, button->property("option").toString()));
        } else if (field.type == FieldType::Dropdown) {
            auto* box = static_cast<QComboBox*>(widget);
            box->setCurrentIndex(
                static_cast<int>(field.options.indexOf(m_editor.paramText(field.key))));
        }
    }
}

void DetailProcessingCard::rebuildFields() {
    m_builtFor = m_editor.formKey();
    while (QLayoutItem* item = m_fields->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_fieldWidgets.clear();
    m_numberErrors.clear();
    const DosageFormEntry* form = m_editor.form();
    if (!form)
        return;
    for (const DosageFormField& field : form->fields) {
        QWidget* box = captioned(field.label, !field.optional, buildField(field));
        if (field.type == FieldType::Number) {
            auto* error = new QLabel(QStringLiteral("请填写大于 0 的数字"));
            error->setObjectName(QStringLiteral("inlineError"));
            box->layout()->addWidget(error);
            m_numberErrors.insert(field.key, error);
            showNumber(field.key);
        }
        m_fields->addWidget(box);
    }
}

void DetailProcessingCard::showNumber(const QString& fieldKey) {
    auto* edit = qobject_cast<QLineEdit*>(m_fieldWidgets.value(fieldKey));
    QLabel* error = m_numberErrors.value(fieldKey);
    if (!edit || !error)
        return;
    const bool invalid = !m_editor.numberTextAccepted(fieldKey);
    edit->setProperty("invalid", invalid);
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
    error->setVisible(invalid);
}

QWidget* DetailProcessingCard::buildField(const DosageFormField& field) {
    const QString key = field.key;
    QWidget* widget = nullptr;
    if (field.type == FieldType::Select) {
        widget = new QWidget;
        auto* grid = new QGridLayout(widget);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(8);
        for (int i = 0; i < field.options.size(); ++i) {
            const QString option = field.options.at(i);
            QPushButton* button = chip(option + field.unit, widget);
            button->setProperty("option", option);
            connect(button, &QPushButton::clicked, this,
                    [this, key, option] { m_editor.setChoice(key, option); });
            grid->addWidget(button, i / optionColumns, i % optionColumns);
        }
        grid->setColumnStretch(optionColumns, 1);
    } else if (field.type == FieldType::Dropdown) {
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("regionBox"));
        for (const QString& option : field.options)
            box->addItem(option + field.unit);
        box->setPlaceholderText(field.hint.isEmpty() ? QStringLiteral("请选择") : field.hint);
        box->setMaxVisibleItems(10);
        box->setMinimumWidth(220);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        const QStringList options = field.options;
        connect(box, &QComboBox::activated, this, [this, key, options](int index) {
            if (index >= 0 && index < options.size())
                m_editor.setChoice(key, options.at(index));
        });
        widget = box;
    } else {
        auto* edit = new QLineEdit(m_editor.numberText(key));
        edit->setPlaceholderText(field.hint.isEmpty() ? QStringLiteral("请输入") : field.hint);
        edit->setMaximumWidth(260);
        edit->setAccessibleName(field.label);
        connect(edit, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            m_editor.setNumberText(key, text);
            showNumber(key);
        });
        widget = edit;
    }
    m_fieldWidgets.insert(key, widget);
    return widget;
}

} // namespace hc
