#include "workbench/views/chat_composer.h"

#include "ui/composition_watch.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>

namespace hc {

ChatComposer::ChatComposer(QWidget* parent)
    : QFrame(parent), m_input(new QPlainTextEdit(this)), m_send(new QToolButton(this)),
      m_composition(new CompositionWatch(this)) {
    setObjectName(QStringLiteral("composer"));
    m_input->setObjectName(QStringLiteral("composerInput"));
    m_input->setPlaceholderText(QStringLiteral("输入症状、辨证问题，或“帮我开一个...”"));
    m_input->setAccessibleName(QStringLiteral("输入消息"));
    m_input->setTabChangesFocus(true);
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_input->installEventFilter(this);
    m_composition->watch(m_input);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        refresh();
        fitRows();
    });

    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setToolTip(QStringLiteral("发送"));
    m_send->setAccessibleName(QStringLiteral("发送"));
    m_send->setFixedSize(36, 36);
    m_send->setIcon(svgIcon(QStringLiteral("chevron-right"), theme::surface, theme::surface));
    m_send->setIconSize(QSize(18, 18));
    m_send->setCursor(Qt::PointingHandCursor);
    connect(m_send, &QToolButton::clicked, this, &ChatComposer::requestSend);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 12, 24, 16);
    row->setSpacing(12);
    row->addWidget(m_input, 1);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    refresh();
    fitRows();
}

QString ChatComposer::text() const {
    return m_input->toPlainText();
}

void ChatComposer::clear() {
    m_input->clear();
}

void ChatComposer::setSending(bool sending) {
    m_sending = sending;
    refresh();
}

void ChatComposer::refresh() {
    m_send->setEnabled(!m_sending && !text().trimmed().isEmpty());
}

void ChatComposer::requestSend() {
    if (m_sending || text().trimmed().isEmpty())
        return;
    Q_EMIT sendRequested(text());
}

// The field's height follows its wrapped lines, from one row to five.
void ChatComposer::fitRows() {
    const QFontMetrics metrics(m_input->font());
    int lines = 0;
    for (QTextBlock block = m_input->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int rows = std::clamp(lines, minRows, maxRows);
    const int frame = static_cast<int>(m_input->document()->documentMargin() * 2) +
                      m_input->contentsMargins().top() + m_input->contentsMargins().bottom() + 18;
    m_input->setFixedHeight(rows * metrics.lineSpacing() + frame);
}

bool ChatComposer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const Qt::KeyboardModifiers modifiers =
                key->modifiers() &
                (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (modifiers != Qt::NoModifier) {
                m_input->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            // An Enter that ends a composition only commits the text.
            if (m_composition->composing())
                return false;
            requestSend();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace hc
