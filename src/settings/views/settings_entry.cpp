#include "settings/views/settings_entry.h"

#include "ui/spinner.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace hc {

SettingsEntry::SettingsEntry(const QString& title, const QString& description, bool actionable,
                             QWidget* parent)
    : QFrame(parent), m_title(new QLabel(title, this)),
      m_description(new QLabel(description, this)) {
    setObjectName(QStringLiteral("settingsEntry"));
    setProperty("actionable", actionable);
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(title);
    setAccessibleDescription(description);
    m_title->setObjectName(QStringLiteral("settingsEntryTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_description->setObjectName(QStringLiteral("settingsEntryDescription"));
    m_description->setTextFormat(Qt::PlainText);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 18, 14);
    row->setSpacing(12);
    row->addLayout(texts, 1);
    if (!actionable)
        return;
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_arrow = new QLabel(this);
    m_arrow->setPixmap(
        svgPixmap(QStringLiteral("chevron-right"), theme::textTertiary, 16, devicePixelRatioF()));
    m_spinner = new Spinner(16, this);
    m_spinner->hide();
    row->addWidget(m_arrow);
    row->addWidget(m_spinner);
}

QString SettingsEntry::title() const {
    return m_title->text();
}

QString SettingsEntry::description() const {
    return m_description->text();
}

void SettingsEntry::setDescription(const QString& description) {
    m_description->setText(description);
    setAccessibleDescription(description);
}

void SettingsEntry::setBusy(bool busy) {
    m_busy = busy;
    if (!m_arrow)
        return;
    m_arrow->setVisible(!busy);
    m_spinner->setVisible(busy);
}

void SettingsEntry::mouseReleaseEvent(QMouseEvent* event) {
    if (m_arrow && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT activated();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void SettingsEntry::keyPressEvent(QKeyEvent* event) {
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_Space;
    if (m_arrow && press && !event->isAutoRepeat()) {
        event->accept();
        Q_EMIT activated();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace hc
