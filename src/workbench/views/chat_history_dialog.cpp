#include "workbench/views/chat_history_dialog.h"

#include "core/clock.h"
#include "core/formats.h"
#include "ui/skeleton_rows.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "workbench/views/chat_style.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

ChatHistoryRow::ChatHistoryRow(const ChatSession& session, bool current, const QDateTime& now,
                               QWidget* parent)
    : QFrame(parent), m_id(session.id), m_delete(new QToolButton(this)) {
    setObjectName(QStringLiteral("historyRow"));
    setProperty("current", current);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(session.displayTitle());

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* title = chatTextLabel(session.displayTitle(), QStringLiteral("historyTitle"), this);
    title->setTextInteractionFlags(Qt::NoTextInteraction);
    title->setCursor(Qt::PointingHandCursor);
    const QString summary = session.summary.isEmpty() ? session.displayTitle() : session.summary;
    auto* summaryLabel = chatTextLabel(summary, QStringLiteral("historySummary"), this);
    summaryLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    summaryLabel->setCursor(Qt::PointingHandCursor);
    summaryLabel->setMaximumHeight(summaryLabel->fontMetrics().lineSpacing() * 2 + 2);
    auto* meta = new QLabel(QStringLiteral("%1 · %2条")
                                .arg(formatRelativeTime(session.lastMessageAt, now))
                                .arg(session.messageCount),
                            this);
    meta->setObjectName(QStringLiteral("historyMeta"));
    text->addWidget(title);
    text->addWidget(summaryLabel);
    text->addWidget(meta);

    m_delete->setObjectName(QStringLiteral("historyDelete"));
    m_delete->setToolTip(QStringLiteral("删除"));
    m_delete->setAccessibleName(QStringLiteral("删除"));
    m_delete->setIcon(svgIcon(QStringLiteral("delete"), theme::textTertiary));
    m_delete->setIconSize(QSize(16, 16));
    m_delete->setCursor(Qt::PointingHandCursor);
    connect(m_delete, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(m_id); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(10);
    row->addLayout(text, 1);
    row->addWidget(m_delete, 0, Qt::AlignTop);
}

void ChatHistoryRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated(m_id);
    QFrame::mouseReleaseEvent(event);
}

void ChatHistoryRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        Q_EMIT activated(m_id);
        return;
    }
    QFrame::keyPressEvent(event);
}

ChatHistoryDialog::ChatHistoryDialog(const Clock& clock, QWidget* host)
    : BaseModal(host), m_clock(clock), m_list(new QVBoxLayout),
      m_empty(new QLabel(QStringLiteral("暂无历史对话"))),
      m_loading(new SkeletonRows(4, 2, {70, 30})) {
    applyChatStyle(this);
    setTitle(QStringLiteral("历史对话"));
    setPanelWidth(560);
    m_list->setSpacing(8);
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(120);
    bodyLayout()->addWidget(m_loading);
    bodyLayout()->addWidget(m_empty);
    bodyLayout()->addLayout(m_list);
}

void ChatHistoryDialog::showSessions(const QList<ChatSession>& sessions, qint64 total,
                                     std::optional<qint64> current, bool loading) {
    setSubtitle(QStringLiteral("共 %1 条对话").arg(total));
    for (ChatHistoryRow* row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs());
    for (const ChatSession& session : sessions) {
        auto* row = new ChatHistoryRow(session, current == session.id, now, panel());
        connect(row, &ChatHistoryRow::activated, this, &ChatHistoryDialog::sessionChosen);
        connect(row, &ChatHistoryRow::deleteRequested, this, &ChatHistoryDialog::deleteRequested);
        m_list->addWidget(row);
        row->show(); // now, so that the panel's height counts it
        m_rows.append(row);
    }
    m_loading->setVisible(loading && sessions.isEmpty());
    m_empty->setVisible(!loading && sessions.isEmpty());
    if (isOpen())
        fitToHost();
}

void ChatHistoryDialog::fitToHost() {
    if (parentWidget() && parentWidget()->height() > 0)
        setMaxHeightRatio(
            std::min(0.86, double(maxPanelHeight) / double(parentWidget()->height())));
    BaseModal::fitToHost();
}

} // namespace hc
