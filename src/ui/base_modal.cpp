#include "ui/base_modal.h"

#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {
constexpr int bodyMargin = 24;

int layoutHeight(QLayout* layout, int width) {
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                       : layout->totalSizeHint().height();
}
} // namespace

BaseModal::BaseModal(QWidget* host) : OverlayWidget(host, ModalLayer) {
    setAttribute(Qt::WA_NoMousePropagation);
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("modalPanel"));
    m_panel->setFocusPolicy(Qt::ClickFocus);
    m_panel->installEventFilter(this);

    auto* header = new QWidget(m_panel);
    m_header = header;
    header->setObjectName(QStringLiteral("modalHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(bodyMargin, 20, 16, 8);
    headerLayout->setSpacing(12);
    m_iconLayout = new QHBoxLayout;
    m_iconLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addLayout(m_iconLayout);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("modalTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle = new QLabel(header);
    m_subtitle->setObjectName(QStringLiteral("modalSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->hide();
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    headerLayout->addLayout(titles, 1);
    m_closeButton = new QToolButton(header);
    m_closeButton->setObjectName(QStringLiteral("modalClose"));
    m_closeButton->setIcon(svgIcon(QStringLiteral("close"), theme::textTertiary));
    m_closeButton->setIconSize(QSize(18, 18));
    m_closeButton->setToolTip(QStringLiteral("关闭"));
    m_closeButton->setAccessibleName(QStringLiteral("关闭"));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    headerLayout->addWidget(m_closeButton, 0, Qt::AlignTop);
    connect(m_closeButton, &QToolButton::clicked, this, &BaseModal::dismiss);

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("modalBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(bodyMargin, 8, bodyMargin, 8);
    m_bodyLayout->setSpacing(12);
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setObjectName(QStringLiteral("modalScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_body);
    // The panel's height is worked out from the content; the scroll area takes what is left.
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

    m_footer = new QWidget(m_panel);
    m_footer->setObjectName(QStringLiteral("modalFooter"));
    m_footerLayout = new QHBoxLayout(m_footer);
    m_footerLayout->setContentsMargins(bodyMargin, 12, bodyMargin, 20);
    m_footerLayout->setSpacing(10);
    m_footerLayout->addStretch(1);

    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(header);
    panelLayout->addWidget(m_scroll, 1);
    panelLayout->addWidget(m_footer);
}

BaseModal::~BaseModal() {
    qApp->removeEventFilter(this);
}

void BaseModal::setTitle(const QString& title) {
    m_title->setText(title);
}

void BaseModal::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void BaseModal::setPanelWidth(int width) {
    m_width = width;
    placePanel();
}

void BaseModal::setClosable(bool closable) {
    m_closeButton->setVisible(closable);
}

void BaseModal::setBodyPadding(bool padded) {
    m_bodyLayout->setContentsMargins(padded ? QMargins(bodyMargin, 8, bodyMargin, 8) : QMargins());
}

void BaseModal::setMaxHeightRatio(double ratio) {
    m_maxHeightRatio = ratio;
    placePanel();
}

void BaseModal::open() {
    if (isOpen())
        return;
    m_composing = false;
    // The window's own focus widget also counts while a closing popup still holds the focus.
    QWidget* focused = window()->focusWidget();
    m_returnFocus = focused && !isAncestorOf(focused) ? focused : nullptr;
    qApp->installEventFilter(this);
    // Style sheet sizes count only once the widgets are polished.
    m_panel->ensurePolished();
    showLayer();
    placePanel();
    moveFocusInside();
}

void BaseModal::closeModal() {
    if (!isOpen())
        return;
    qApp->removeEventFilter(this);
    hide();
    OverlayWidget::restack(parentWidget());
    if (m_returnFocus)
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    m_returnFocus = nullptr;
    Q_EMIT closed();
}

void BaseModal::dismiss() {
    if (!isOpen() || !acceptDismiss())
        return;
    closeModal();
    Q_EMIT dismissed();
}

void BaseModal::fitToHost() {
    OverlayWidget::fitToHost();
    placePanel();
}

void BaseModal::placePanel() {
    if (!parentWidget())
        return;
    const int maxHeight = int(parentWidget()->height() * m_maxHeightRatio);
    const int width = qMin(m_width, qMax(0, this->width() - 32));
    m_panel->setFixedWidth(width);
    // The panel is as tall as its parts want, up to the limit; the body scrolls beyond it.
    const int wanted = layoutHeight(m_header->layout(), width) + layoutHeight(m_bodyLayout, width) +
                       layoutHeight(m_footerLayout, width) + 2 * m_panel->frameWidth() + 2;
    const int height = qMin(wanted, maxHeight);
    m_panel->setFixedHeight(height);
    m_panel->move((this->width() - width) / 2, (this->height() - height) / 2);
}

void BaseModal::moveFocusInside() {
    QWidget* focused = QApplication::focusWidget();
    if (focused && m_panel->isAncestorOf(focused))
        return;
    const QList<QWidget*> inputs = m_panel->findChildren<QWidget*>();
    for (QWidget* w : inputs) {
        const bool textInput = qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                               qobject_cast<QPlainTextEdit*>(w);
        if (textInput && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    m_panel->setFocus(Qt::PopupFocusReason);
}

QList<QWidget*> BaseModal::tabChain() const {
    QList<QWidget*> chain;
    for (QWidget* w = m_panel->nextInFocusChain(); w && w != m_panel; w = w->nextInFocusChain()) {
        if (!m_panel->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            chain.append(w);
    }
    return chain;
}

bool BaseModal::focusNextPrevChild(bool next) {
    const QList<QWidget*> chain = tabChain();
    if (chain.isEmpty()) {
        m_panel->setFocus(Qt::TabFocusReason);
        return true;
    }
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : chain.size() - 1;
    else
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void BaseModal::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_maskClosable && !composing() && !QApplication::activePopupWidget())
            dismiss();
        return;
    }
    event->accept(); // keys stay inside the dialog
}

void BaseModal::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()) && m_maskClosable)
        dismiss();
}

void BaseModal::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::backdrop);
}

bool BaseModal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel && event->type() == QEvent::LayoutRequest)
        placePanel();
    if (event->type() == QEvent::InputMethod) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && m_panel->isAncestorOf(widget))
            m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
    }
    return OverlayWidget::eventFilter(watched, event);
}

} // namespace hc
