#include "prescription/views/detail_editor_parts.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace hc::detail {

QVBoxLayout* makeCard(QFrame* card, const QString& title) {
    card->setObjectName(QStringLiteral("editorCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(22, 18, 22, 22);
    column->setSpacing(16);
    auto* heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("editorCardTitle"));
    column->addWidget(heading);
    return column;
}

QLabel* makeCaption(const QString& text, bool required, QWidget* buddy) {
    const QString escaped = text.toHtmlEscaped();
    auto* label = new QLabel(
        required ? QStringLiteral("<span style=\"color:#D93F3F\">*</span> ") + escaped : escaped);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setTextFormat(Qt::RichText);
    if (buddy) {
        label->setBuddy(buddy);
        buddy->setAccessibleName(text);
    }
    return label;
}

} // namespace hc::detail
