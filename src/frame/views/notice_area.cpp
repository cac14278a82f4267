#include "frame/views/notice_area.h"

#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

QString iconName(NoticeKind kind) {
    switch (kind) {
    case NoticeKind::Success:
        return QStringLiteral("success");
    case NoticeKind::Error:
        return QStringLiteral("error");
    case NoticeKind::Warning:
        return QStringLiteral("warning");
    case NoticeKind::Info:
        break;
    }
    return QStringLiteral("info");
}

QColor iconColor(NoticeKind kind) {
    switch (kind) {
    case NoticeKind::Success:
        return theme::success;
    case NoticeKind::Error:
        return theme::danger;
    case NoticeKind::Warning:
        return theme::warning;
    case NoticeKind::Info:
        break;
    }
    return theme::info;
}

} // namespace

NoticeItem::NoticeItem(const Notice& notice, QWidget* parent)
    : QFrame(parent), m_kind(notice.kind), m_text(notice.text), m_timer(new QTimer(this)),
      m_remainingMs(notice.durationMs) {
    setObjectName(QStringLiteral("notice"));
    setAccessibleName(notice.text);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 18, 10);
    layout->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(svgPixmap(iconName(m_kind), iconColor(m_kind), 18, devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(notice.text, this);
    text->setObjectName(QStringLiteral("noticeText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // A wrapped label in a fixed-size layout settles on a narrow width and breaks even a short
    // text: it gets the width of its longest line, wrapping only beyond the maximum.
    text->ensurePolished();
    int natural = 0;
    for (const QString& line : notice.text.split(u'\n'))
        natural = std::max(natural, text->fontMetrics().horizontalAdvance(line));
    const QMargins margins = text->contentsMargins();
    const int frame = margins.left() + margins.right() + 2 * text->margin();
    text->setFixedWidth(std::clamp(natural + frame + 1, 1, maxTextWidth));
    layout->addWidget(text, 1);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &NoticeItem::expired);
    m_timer->start(m_remainingMs);
    m_shown.start();
}

void NoticeItem::enterEvent(QEnterEvent* event) {
    if (m_timer->isActive()) {
        m_remainingMs = qMax(0, m_timer->remainingTime());
        m_timer->stop();
    }
    QFrame::enterEvent(event);
}

void NoticeItem::leaveEvent(QEvent* event) {
    m_timer->start(m_remainingMs);
    QFrame::leaveEvent(event);
}

NoticeArea::NoticeArea(QWidget* host) : OverlayWidget(host, NoticeLayer) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 0, 16, 16);
    m_layout->setSpacing(10);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
}

void NoticeArea::add(const Notice& notice) {
    QList<NoticeItem*> shown = items();
    for (NoticeItem* item : std::as_const(shown)) {
        if (item->text() == notice.text ||
            (notice.kind == NoticeKind::Success && item->isComplaint())) {
            remove(item);
            shown.removeOne(item);
        }
    }
    if (shown.size() >= maxVisible)
        remove(shown.first());
    auto* item = new NoticeItem(notice, this);
    connect(item, &NoticeItem::expired, this, [this, item] { remove(item); });
    m_layout->addWidget(item, 0, Qt::AlignHCenter);
    if (isHidden())
        showLayer();
    adjustSize();
    fitToHost();
}

void NoticeArea::screenChanged() {
    for (NoticeItem* item : items())
        if (item->isComplaint() && item->ageMs() >= screenChangeGraceMs)
            remove(item);
}

QList<NoticeItem*> NoticeArea::items() const {
    QList<NoticeItem*> list;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto* item = qobject_cast<NoticeItem*>(m_layout->itemAt(i)->widget()))
            list.append(item);
    }
    return list;
}

void NoticeArea::remove(NoticeItem* item) {
    m_layout->removeWidget(item);
    item->hide();
    item->deleteLater();
    if (m_layout->count() == 0)
        hide();
    else
        fitToHost();
}

void NoticeArea::fitToHost() {
    if (!parentWidget())
        return;
    adjustSize();
    move((parentWidget()->width() - width()) / 2, topOffset);
}

} // namespace hc
