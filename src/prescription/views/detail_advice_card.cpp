#include "prescription/views/detail_advice_card.h"

#include "prescription/detail_editor.h"
#include "prescription/usage_vocabulary.h"
#include "prescription/views/detail_editor_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

// A drop-down of the vocabulary; a value from an older advice outside it is kept as one more
// entry so that nothing the doctor wrote is lost.
QComboBox* usageBox(const QStringList& words, const QString& current, const QString& placeholder) {
    auto* box = new QComboBox;
    box->setObjectName(QStringLiteral("regionBox"));
    box->addItems(words);
    if (!current.isEmpty() && !words.contains(current))
        box->addItem(current);
    box->setPlaceholderText(placeholder);
    box->setCurrentIndex(current.isEmpty() ? -1 : box->findText(current));
    return box;
}

QPlainTextEdit* textArea(const QString& text, const QString& placeholder, int minLines,
                         int maxLines) {
    auto* edit = new QPlainTextEdit(text);
    edit->setPlaceholderText(placeholder);
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(line * minLines + 18);
    edit->setMaximumHeight(line * maxLines + 18);
    return edit;
}

QWidget* captioned(QWidget* caption, QWidget* field) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(caption);
    column->addWidget(field);
    return box;
}

} // namespace

DetailAdviceCard::DetailAdviceCard(DetailEditor& editor, QWidget* parent)
    : QFrame(parent), m_editor(editor),
      m_method(usageBox(usageMethods(), editor.method(), QStringLiteral("请选择服用方式"))),
      m_frequency(
          usageBox(usageFrequencies(), editor.frequency(), QStringLiteral("请选择服用次数"))),
      m_instructions(
          textArea(editor.instructions(), QStringLiteral("请输入服用方法和注意事项..."), 4, 6)),
      m_note(textArea(editor.note(), QStringLiteral("请输入处方备注信息（选填）..."), 3, 5)),
      m_templateButton(new QPushButton(QStringLiteral("选择模板"))) {
    QVBoxLayout* column = detail::makeCard(this, QStringLiteral("医嘱信息"));
    column->addWidget(
        captioned(detail::makeCaption(QStringLiteral("服用方式"), true, m_method), m_method));
    column->addWidget(
        captioned(detail::makeCaption(QStringLiteral("服用次数"), true, m_frequency), m_frequency));

    auto* instructionsHead = new QWidget;
    auto* headRow = new QHBoxLayout(instructionsHead);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(detail::makeCaption(QStringLiteral("服用方法"), false, m_instructions));
    headRow->addStretch(1);
    m_templateButton->setProperty("variant", QStringLiteral("text"));
    m_templateButton->setCursor(Qt::PointingHandCursor);
    headRow->addWidget(m_templateButton);
    column->addWidget(captioned(instructionsHead, m_instructions));
    column->addWidget(
        captioned(detail::makeCaption(QStringLiteral("处方备注"), false, m_note), m_note));
    column->addStretch(1);

    connect(m_method, &QComboBox::activated, this,
            [this] { m_editor.setMethod(m_method->currentText()); });
    connect(m_frequency, &QComboBox::activated, this,
            [this] { m_editor.setFrequency(m_frequency->currentText()); });
    connect(m_instructions, &QPlainTextEdit::textChanged, this,
            [this] { m_editor.setInstructions(m_instructions->toPlainText()); });
    connect(m_note, &QPlainTextEdit::textChanged, this,
            [this] { m_editor.setNote(m_note->toPlainText()); });
    connect(m_templateButton, &QPushButton::clicked, this,
            &DetailAdviceCard::templatePickerRequested);
}

void DetailAdviceCard::setInstructions(const QString& text) {
    m_instructions->setPlainText(text);
}

} // namespace hc
