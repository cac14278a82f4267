#include "frame/views/app_root.h"

#include "core/memory_release.h"
#include "frame/input_filter.h"
#include "frame/router.h"
#include "frame/views/feedback_host.h"
#include "frame/views/home_layout.h"
#include "frame/views/view_registry.h"
#include "shell/commands/shell_commands.h"
#include "ui/overlay_widget.h"
#include "ui/view_context.h"
#include "window/close_flow.h"
#include "window/views/window_frame.h"

#include <QCloseEvent>
#include <QStackedLayout>
#include <QTimer>

namespace hc {

AppRoot::AppRoot(const ViewRegistry& registry, const ViewContext& context,
                 CloseDialogs& closeDialogs, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_context(context), m_stack(new QStackedLayout),
      m_feedback(new FeedbackHost(context.feedback, this)), m_frame(new WindowFrame(this)),
      m_input(new InputFilter(this)) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    m_stack->setContentsMargins(0, 0, 0, 0);
    setLayout(m_stack);
    m_feedback->hostCloseDialogs(closeDialogs);
    connect(&context.router, &Router::navigated, this,
            [this](const RouteLocation& to, const RouteLocation& from) {
                if (to.name() != from.name())
                    m_feedback->screenChanged();
                showRoute(to);
            });
    listenCloseRequests();
}

AppRoot::~AppRoot() = default;

HomeLayout* AppRoot::home() const {
    return m_home;
}

void AppRoot::start() {
    m_context.router.replacePath(QStringLiteral("/"));
}

void AppRoot::showRoute(const RouteLocation& location) {
    if (!location.isValid())
        return;
    if (location.route->inHome) {
        if (!m_home) {
            m_home = new HomeLayout(m_registry, m_context, this);
            m_stack->addWidget(m_home);
            Q_EMIT homeCreated(m_home);
        }
        m_home->showRoute(location);
        m_stack->setCurrentWidget(m_home);
        if (m_screen) {
            m_stack->removeWidget(m_screen);
            m_screen->deleteLater();
        }
    } else {
        QWidget* previous = m_screen;
        m_screen = m_registry.create(m_context, location, this);
        m_stack->addWidget(m_screen);
        m_stack->setCurrentWidget(m_screen);
        // Leaving the home frame ends its kept-alive screens too.
        for (QWidget* old : {previous, static_cast<QWidget*>(m_home.data())}) {
            if (old) {
                m_stack->removeWidget(old);
                old->deleteLater();
            }
        }
    }
    // The stack raises the screen it shows; the notices, dialogs and busy overlay stay above it.
    OverlayWidget::restack(this);
    revealSoon();
    // What the screen left behind is deleted by now when the release runs.
    releaseFreedMemorySoon();
}

void AppRoot::revealSoon() {
    if (m_revealAsked)
        return;
    m_revealAsked = true;
    // One more turn of the event loop lets the first screen lay itself out and paint.
    QTimer::singleShot(0, this, [this] {
        m_context.commands.invoke(QStringLiteral("reveal_window")); // a failure changes nothing
    });
}

void AppRoot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    listenCloseRequests();
}

void AppRoot::listenCloseRequests() {
    QWidget* w = window();
    if (w == this || w == m_listeningWindow)
        return;
    if (m_listeningWindow)
        m_listeningWindow->removeEventFilter(this);
    m_listeningWindow = w;
    w->installEventFilter(this);
}

bool AppRoot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_listeningWindow && event->type() == QEvent::Close) {
        event->ignore();
        if (m_context.closeFlow)
            m_context.closeFlow->requestClose();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace hc
