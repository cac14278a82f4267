#include "ui/password_input.h"

#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QToolButton>

namespace hc {

namespace {

constexpr int kToggleSize = 28;

} // namespace

PasswordInput::PasswordInput(QWidget* parent) : QLineEdit(parent), m_toggle(new QToolButton(this)) {
    setEchoMode(QLineEdit::Password);
    m_toggle->setCheckable(true);
    m_toggle->setFocusPolicy(Qt::NoFocus);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setAutoRaise(true);
    m_toggle->setIconSize(QSize(18, 18));
    m_toggle->setFixedSize(kToggleSize, kToggleSize);
    m_toggle->setObjectName(QStringLiteral("passwordToggle"));
    setTextMargins(0, 0, kToggleSize, 0);
    connect(m_toggle, &QToolButton::toggled, this, &PasswordInput::setRevealed);
    updateToggle();
}

void PasswordInput::setRevealed(bool revealed) {
    setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    updateToggle();
}

void PasswordInput::updateToggle() {
    const bool shown = revealed();
    const QSignalBlocker block(m_toggle);
    m_toggle->setChecked(shown);
    m_toggle->setIcon(
        svgIcon(shown ? QStringLiteral("eye") : QStringLiteral("eye-off"), theme::textTertiary));
    const QString label = shown ? QStringLiteral("隐藏密码") : QStringLiteral("显示密码");
    m_toggle->setAccessibleName(label);
    m_toggle->setToolTip(label);
}

void PasswordInput::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    m_toggle->move(width() - kToggleSize - 6, (height() - kToggleSize) / 2);
}

} // namespace hc
