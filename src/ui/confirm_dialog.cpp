#include "ui/confirm_dialog.h"

#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hc {

ToneIcon confirmIcon(ConfirmIcon icon) {
    switch (icon) {
    case ConfirmIcon::Warning:
        return {QStringLiteral("warning"), theme::warning, theme::warningSoft};
    case ConfirmIcon::Danger:
        return {QStringLiteral("danger"), theme::danger, theme::dangerSoft};
    case ConfirmIcon::Logout:
        return {QStringLiteral("logout"), theme::danger, theme::dangerSoft};
    case ConfirmIcon::Refresh:
        return {QStringLiteral("refresh"), theme::primary, theme::primarySoft};
    case ConfirmIcon::Info:
        break;
    }
    return {QStringLiteral("info"), theme::info, theme::infoSoft};
}

void setIconBadge(QLabel* badge, const ToneIcon& icon) {
    constexpr int size = 40;
    const qreal dpr = badge->devicePixelRatioF();
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(icon.soft);
    painter.drawEllipse(QRectF(0, 0, size, size));
    painter.drawPixmap(QPointF(10, 10), svgPixmap(icon.name, icon.color, 20, dpr));
    painter.end();
    badge->setPixmap(pm);
}

QLabel* makeIconBadge(const ToneIcon& icon, QWidget* parent) {
    auto* badge = new QLabel(parent);
    badge->setFixedSize(40, 40);
    setIconBadge(badge, icon);
    return badge;
}

ConfirmDialog::ConfirmDialog(QWidget* host) : BaseModal(host) {
    setPanelWidth(440);
    setStackOrder(ConfirmLayer);
    m_icon = makeIconBadge(confirmIcon(ConfirmIcon::Info), panel());
    iconLayout()->addWidget(m_icon, 0, Qt::AlignTop);
    m_content = new QLabel;
    m_content->setObjectName(QStringLiteral("confirmContent"));
    m_content->setTextFormat(Qt::PlainText);
    m_content->setWordWrap(true);
    bodyLayout()->setContentsMargins(76, 0, 24, 8);
    bodyLayout()->addWidget(m_content);

    m_cancel = new QPushButton;
    m_confirm = new QPushButton;
    for (QPushButton* b : {m_cancel, m_confirm}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumWidth(88);
        footerLayout()->addWidget(b);
    }
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        closeModal();
        Q_EMIT answered(false);
    });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        closeModal();
        Q_EMIT answered(true);
    });
}

void ConfirmDialog::ask(const ConfirmOptions& options) {
    setTitle(options.title);
    setIconBadge(m_icon, confirmIcon(options.icon));
    m_content->setText(options.content);
    m_content->setVisible(!options.content.isEmpty());
    m_cancel->setText(options.cancelText);
    m_confirm->setText(options.confirmText);
    setMaskClosable(options.maskClosable);
    m_confirm->setProperty("variant", options.tone == ConfirmTone::Danger
                                          ? QStringLiteral("danger")
                                          : QStringLiteral("primary"));
    m_confirm->style()->unpolish(m_confirm);
    m_confirm->style()->polish(m_confirm);
    // Where going on may do harm, Enter must not be the way to it.
    QPushButton* preferred = options.cancelIsDefault ? m_cancel : m_confirm;
    m_cancel->setDefault(preferred == m_cancel);
    m_confirm->setDefault(preferred == m_confirm);
    open();
    preferred->setFocus(Qt::PopupFocusReason);
}

} // namespace hc
