#include "prescription/views/detail_advice_picker.h"

#include "prescription/detail_editor.h"
#include "ui/plain_label.h"
#include "ui/spinner.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

// Wrapped, and clicks go through to the choice the label sits on.
QLabel* passiveLabel(const QString& text, const QString& objectName) {
    QLabel* label = plainLabel(text, objectName);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

DetailAdvicePicker::DetailAdvicePicker(DetailEditor& editor, QWidget* host)
    : BaseModal(host), m_editor(editor) {
    setTitle(QStringLiteral("选择医嘱模板"));
    connect(&editor, &DetailEditor::templatesChanged, this, &DetailAdvicePicker::render);
    render();
    setPanelWidth(440);
}

void DetailAdvicePicker::render() {
    delete m_content;
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (m_editor.isLoadingTemplates()) {
        column->addWidget(new Spinner(28), 0, Qt::AlignHCenter);
    } else if (m_editor.adviceTemplates().isEmpty()) {
        auto* empty = passiveLabel(QStringLiteral("暂无医嘱模板"), QStringLiteral("emptyHint"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
    } else {
        for (const PhraseTemplate& phrase : m_editor.adviceTemplates()) {
            auto* entry = new QPushButton;
            entry->setObjectName(QStringLiteral("templateEntry"));
            entry->setCursor(Qt::PointingHandCursor);
            entry->setAccessibleName(phrase.title);
            auto* lines = new QVBoxLayout(entry);
            lines->setContentsMargins(12, 10, 12, 10);
            lines->setSpacing(4);
            lines->addWidget(passiveLabel(phrase.title, QStringLiteral("entryTitle")));
            lines->addWidget(passiveLabel(phrase.description, QStringLiteral("entryText")));
            entry->setMinimumHeight(lines->sizeHint().height());
            const QString description = phrase.description;
            connect(entry, &QPushButton::clicked, this, [this, description] {
                closeModal();
                Q_EMIT chosen(description);
            });
            column->addWidget(entry);
        }
    }
    bodyLayout()->addWidget(m_content);
}

} // namespace hc
