#include "ui/busy_overlay.h"

#include "ui/spinner.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace hc {

BusyOverlay::BusyOverlay(QWidget* host) : OverlayWidget(host, BusyLayer) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("加载中"));
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("busyCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 24, 32, 22);
    cardLayout->setSpacing(14);
    cardLayout->addWidget(new Spinner(36, card), 0, Qt::AlignHCenter);
    m_message = new QLabel(card);
    m_message->setObjectName(QStringLiteral("busyMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(m_message);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(card, 0, Qt::AlignCenter);
}

void BusyOverlay::showMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    if (isVisible())
        return;
    QWidget* focused = QApplication::focusWidget();
    m_returnFocus = focused && !isAncestorOf(focused) ? focused : nullptr;
    showLayer();
    setFocus(Qt::OtherFocusReason);
}

void BusyOverlay::hideOverlay() {
    if (!isVisible())
        return;
    hide();
    OverlayWidget::restack(parentWidget());
    if (m_returnFocus)
        m_returnFocus->setFocus(Qt::OtherFocusReason);
}

QString BusyOverlay::message() const {
    return m_message->text();
}

void BusyOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor veil = theme::pageBackground;
    veil.setAlpha(150);
    painter.fillRect(rect(), veil);
}

void BusyOverlay::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

void BusyOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

} // namespace hc
