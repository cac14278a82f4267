#include "ui/search_field.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace hc {

SearchField::SearchField(const QString& placeholder, QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setClearButtonEnabled(true);
    setMinimumHeight(34);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_quiet)
            Q_EMIT typed(typedText());
    });
}

void SearchField::clearQuietly() {
    m_quiet = true;
    m_preedit.clear();
    clear();
    m_quiet = false;
}

QString SearchField::typedText() const {
    if (m_preedit.isEmpty())
        return text();
    QString shown = text();
    shown.insert(cursorPosition(), m_preedit);
    return shown;
}

void SearchField::inputMethodEvent(QInputMethodEvent* event) {
    const QString before = typedText();
    m_preedit = event->preeditString();
    QLineEdit::inputMethodEvent(event);
    // A commit changes the text and reports through textChanged; a composition step only here.
    if (event->commitString().isEmpty() && typedText() != before)
        Q_EMIT typed(typedText());
}

void SearchField::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !composing()) {
        Q_EMIT submitted(text());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SearchField::focusOutEvent(QFocusEvent* event) {
    m_preedit.clear();
    QLineEdit::focusOutEvent(event);
}

} // namespace hc
