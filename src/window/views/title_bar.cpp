/*
 * Builds the custom title bar: brand, separator, page title, an optional demo badge, a slot for
 * extra controls, the window buttons and a context menu. Left presses on non-interactive areas go
 * through TitleBarPressRule, which either toggles maximise or starts a window drag. The close
 * button and the menu both start the close flow. Tone and activity are style properties that
 * repolish() re-applies to each polished child.
 */
#include "window/views/title_bar.h"

#include "app/app_context.h"
#include "ui/plain_label.h"
#include "ui/svg_icon.h"
#include "ui/view_context.h"
#include "window/app_activity.h"
#include "window/close_flow.h"
#include "window/views/window_drag.h"
#include "window/views/window_menu.h"
#include "window/views/window_state_watcher.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QStyle>

namespace hc {

namespace {

// The window buttons and the menu each get their own copy. Without a close flow in the context,
// close does nothing.
std::function<void()> closeAction(const ViewContext& context) {
    CloseFlow* flow = context.closeFlow;
    return [flow] {
        // The task is not awaited; CloseFlow's running flag keeps a second click from starting
        // another run.
        if (flow)
            flow->requestClose(); // runs on by itself; its end needs no answer here
    };
}

} // namespace

TitleBar::TitleBar(const ViewContext& context, QWidget* parent)
    : QFrame(parent), m_context(context) {
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 0, 0);
    row->setSpacing(10);

    m_brand = new QWidget(this);
    auto* brandRow = new QHBoxLayout(m_brand);
    brandRow->setContentsMargins(0, 0, 0, 0);
    brandRow->setSpacing(8);
    m_logo = new QLabel(m_brand);
    m_logo->setFixedSize(20, 20);
    brandRow->addWidget(m_logo);
    brandRow->addWidget(
        plainLabel(QStringLiteral("禾川云方"), QStringLiteral("brandName"), m_brand));
    row->addWidget(m_brand);
    m_separator = plainLabel(QString(), QStringLiteral("titleSeparator"), this);
    m_separator->setFixedSize(1, 14);
    row->addWidget(m_separator);
    m_title = plainLabel(QString(), QStringLiteral("barTitle"), this);
    row->addWidget(m_title);
    if (context.app.settings().demoMode)
        row->addWidget(plainLabel(QStringLiteral("Mock 数据"), QStringLiteral("demoBadge"), this),
                       0, Qt::AlignVCenter);
    row->addStretch(1);
    m_controls = new QHBoxLayout;
    m_controls->setSpacing(8);
    row->addLayout(m_controls);
    m_windowControls = new WindowControls(Tone::Dark, closeAction(context), this);
    row->addWidget(m_windowControls);
    m_menu = new WindowMenu(this, closeAction(context));
    // An empty title hides the label and separator, and the dark tone sets the initial property
    // and passes it on to the window buttons.
    setTitle(QString());
    setTone(Tone::Dark);

    if (context.activity) {
        connect(context.activity, &AppActivity::activityChanged, this, &TitleBar::setActiveLook);
        // Takes the current state at once, because the signal only reports later changes.
        setActiveLook(context.activity->isAppActive());
    }
}

void TitleBar::setTitle(const QString& title) {
    // Worked out before storing, so setting the same title again never replays the fade.
    const bool changed = title != m_titleText;
    m_titleText = title;
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    // The separator shows only between a visible brand and a non-empty title.
    m_separator->setVisible(!title.isEmpty() && m_brand->isVisibleTo(this));
    if (!changed || title.isEmpty() || !isVisible())
        return;
    // A short cross-fade for the new title.
    auto* effect = new QGraphicsOpacityEffect(m_title);
    m_title->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(180);
    fade->setStartValue(0.2);
    fade->setEndValue(1.0);
    // Clearing the effect when the fade ends deletes it along with the animation parented to it. A
    // new title arriving mid-fade replaces the effect the same way.
    connect(fade, &QPropertyAnimation::finished, m_title,
            [label = m_title] { label->setGraphicsEffect(nullptr); });
    fade->start();
}

void TitleBar::setTone(Tone tone) {
    setProperty("tone", tone == Tone::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
    m_windowControls->setTone(tone);
    repolish();
}

void TitleBar::setBrand(bool shown) {
    m_brand->setVisible(shown);
    // While the bar is hidden, showEvent draws the logo later.
    if (shown && isVisible())
        drawLogo();
    m_separator->setVisible(shown && !m_titleText.isEmpty());
}

void TitleBar::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (m_brand->isVisibleTo(this))
        drawLogo();
}

// Drawn when the brand is first on screen: the bars that hide it never pay for the picture.
void TitleBar::drawLogo() {
    // The logo is rendered once; later calls keep the pixmap already set.
    if (!m_logo->pixmap().isNull())
        return;
    m_logo->setPixmap(
        picturePixmap(m_context.app.settings().logoPath, m_logo->size(), devicePixelRatioF()));
}

void TitleBar::setActiveLook(bool active) {
    setProperty("inactive", !active);
    repolish();
}

void TitleBar::repolish() {
    // A widget not yet polished reads the new properties when it is first shown; polishing it
    // now would only repeat that work before the first paint.
    QList<QWidget*> widgets = findChildren<QWidget*>();
    widgets.append(this);
    for (QWidget* w : widgets) {
        if (!w->testAttribute(Qt::WA_WState_Polished))
            continue;
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
}

QWidget* TitleBar::targetAt(QPoint pos) {
    QWidget* child = childAt(pos);
    return child ? child : this;
}

void TitleBar::handlePress(QMouseEvent* event, bool platformDoubleClick) {
    event->accept(); // no text selection, no focus move
    // Other buttons are still accepted but neither drag nor toggle.
    if (event->button() != Qt::LeftButton)
        return;
    // Presses on interactive children belong to them and never reach the rule, so they can't pair
    // up with a bar press into a double click.
    if (isInteractiveTarget(targetAt(event->position().toPoint()), this))
        return;
    const QPoint screenPos = event->globalPosition().toPoint();
    // The event timestamp in milliseconds drives the rule. For example, two presses 200 ms and 2
    // px apart toggle maximise even without a platform double-click event.
    const auto outcome = m_rule.press(qint64(event->timestamp()), screenPos, platformDoubleClick);
    if (outcome == TitleBarPressRule::Outcome::ToggleMaximize) {
        toggleMaximizeWindow(this);
        Q_EMIT maximizeToggled();
    } else {
        startWindowDrag(window(), screenPos);
        Q_EMIT dragStarted();
    }
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    handlePress(event, false);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    handlePress(event, true);
}

void TitleBar::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // Right-clicks on interactive children are left alone; anywhere else the window menu opens at
    // the pointer.
    if (isInteractiveTarget(targetAt(event->pos()), this))
        return;
    m_menu->openAt(event->globalPos());
}

} // namespace hc
