/*
 * Builds the three window buttons and keeps their icons, tooltips and style in step with the
 * window's maximised state and the chosen tone. Each WindowButton hides its tooltip after a click
 * through m_tipSuppressed: the click handler sets it, event() checks it, and a move with the
 * button up or a leave clears it. WindowControls owns a WindowStateWatcher whose maximizedChanged
 * signal drives refresh; refresh also runs once at construction and again whenever setTone changes
 * the tone. Minimise and maximise act on the enclosing window directly, while close only calls the
 * callback it was given.
 */
#include "window/views/window_controls.h"

#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "window/views/window_state_watcher.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolTip>

namespace hc {

WindowButton::WindowButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // The 40-pixel height equals TitleBar::height, so the buttons fill the bar from top to bottom.
    setFixedSize(46, 40);
    setIconSize(QSize(16, 16));
    // Setting the flag on click keeps the tooltip from appearing right after the click; hideText
    // also removes a tip that is already showing.
    connect(this, &QToolButton::clicked, this, [this] {
        m_tipSuppressed = true;
        QToolTip::hideText();
    });
}

bool WindowButton::event(QEvent* event) {
    // Returning true swallows the ToolTip event, so QToolButton never shows the tip while it is
    // suppressed.
    if (event->type() == QEvent::ToolTip && m_tipSuppressed)
        return true;
    return QToolButton::event(event);
}

void WindowButton::mouseMoveEvent(QMouseEvent* event) {
    // While the button is held down, moves leave the flag set; only a move after release turns the
    // tooltip back on.
    if (!(QToolButton::isDown()))
        m_tipSuppressed = false;
    QToolButton::mouseMoveEvent(event);
}

void WindowButton::leaveEvent(QEvent* event) {
    // Leaving resets the flag, so the next hover shows the tooltip again.
    m_tipSuppressed = false;
    QToolButton::leaveEvent(event);
}

namespace {

WindowButton* makeButton(const QString& objectName, const QString& text, QWidget* parent) {
    auto* b = new WindowButton(parent);
    b->setObjectName(objectName);
    // The tooltip and the accessible name share one text; refresh rewrites both on the maximise
    // button so they stay equal.
    b->setToolTip(text);
    b->setAccessibleName(text);
    return b;
}

} // namespace

WindowControls::WindowControls(Tone tone, std::function<void()> requestClose, QWidget* parent)
    : QWidget(parent), m_tone(tone), m_state(new WindowStateWatcher(this)) {
    setObjectName(QStringLiteral("windowControls"));
    setAccessibleName(QStringLiteral("窗口控制"));
    // Presses anywhere in the group, including its edges, stop here, so the title bar never treats
    // them as a drag or a double press.
    setAttribute(Qt::WA_NoMousePropagation);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_minimize = makeButton(QStringLiteral("minimizeButton"), QStringLiteral("最小化"), this);
    m_maximize = makeButton(QStringLiteral("maximizeButton"), QStringLiteral("最大化"), this);
    m_close = makeButton(QStringLiteral("closeButton"), QStringLiteral("关闭"), this);
    row->addWidget(m_minimize);
    row->addWidget(m_maximize);
    row->addWidget(m_close);
    connect(m_minimize, &QToolButton::clicked, this, [this] { minimizeWindow(this); });
    connect(m_maximize, &QToolButton::clicked, this, [this] { toggleMaximizeWindow(this); });
    // requestClose is captured by value; if it is empty, the close button does nothing.
    connect(m_close, &QToolButton::clicked, this, [requestClose] {
        if (requestClose)
            requestClose();
    });
    connect(m_state, &WindowStateWatcher::maximizedChanged, this, &WindowControls::refresh);
    // The watcher may not have reached a maximised window yet and starts out false, so this first
    // call can show the maximise glyph; the signal corrects it later.
    refresh(m_state->isMaximized());
}

void WindowControls::setTone(Tone tone) {
    // The early return skips a needless re-polish of all four widgets.
    if (tone == m_tone)
        return;
    m_tone = tone;
    refresh(m_state->isMaximized());
}

void WindowControls::refresh(bool maximized) {
    const QColor glyph = m_tone == Tone::Dark ? theme::textOnDark : theme::textSecondary;
    // The "tone" dynamic property lets the style sheet choose rules for each tone.
    setProperty("tone", m_tone == Tone::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
    m_minimize->setIcon(svgIcon(QStringLiteral("window-min"), glyph));
    const QString maximizeText = maximized ? QStringLiteral("向下还原") : QStringLiteral("最大化");
    m_maximize->setIcon(svgIcon(
        maximized ? QStringLiteral("window-restore") : QStringLiteral("window-max"), glyph));
    m_maximize->setToolTip(maximizeText);
    m_maximize->setAccessibleName(maximizeText);
    m_close->setIcon(svgIcon(QStringLiteral("window-close"), glyph));
    // Qt does not reapply style sheet rules when a dynamic property changes, so each widget gets
    // the property and is then unpolished and polished to pick up the rules for the new tone.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_minimize),
                       static_cast<QWidget*>(m_maximize), static_cast<QWidget*>(m_close)}) {
        w->setProperty("tone", property("tone"));
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
}

} // namespace hc
