#include "frame/views/home_layout.h"

#include "app/app_context.h"
#include "frame/router.h"
#include "frame/views/app_sidebar.h"
#include "frame/views/route_host.h"
#include "ui/view_context.h"
#include "window/views/title_bar.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QShowEvent>
#include <QVBoxLayout>

namespace hc {

HomeLayout::HomeLayout(const ViewRegistry& registry, const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_titleBar(new TitleBar(context, this)),
      m_sidebar(new AppSidebar(context.router, context.app.requests(), this)),
      m_host(new RouteHost(registry, context, this)),
      m_slide(new QPropertyAnimation(m_sidebar, "maximumWidth", this)) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(m_host, 1);
    layout->addLayout(row, 1);
    // The sidebar keeps one width; the slide moves both bounds together.
    m_sidebar->setFixedWidth(AppSidebar::expandedWidth);
    connect(m_slide, &QPropertyAnimation::valueChanged, m_sidebar,
            [this](const QVariant& width) { m_sidebar->setMinimumWidth(width.toInt()); });
    m_slide->setDuration(180);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
}

void HomeLayout::showRoute(const RouteLocation& location) {
    if (!location.isValid())
        return;
    const RouteRecord& route = *location.route;
    m_title = route.title.isEmpty() ? QStringLiteral("医生工作站") : route.title;
    m_titleBar->setTitle(m_title);
    m_sidebar->setActive(route.activeNav());
    slideSidebar(!route.fullscreen);
    m_host->showRoute(location);
}

void HomeLayout::slideSidebar(bool shown) {
    if (shown == m_sidebarShown)
        return;
    m_sidebarShown = shown;
    m_slide->stop();
    m_slide->setStartValue(m_sidebar->maximumWidth());
    m_slide->setEndValue(shown ? AppSidebar::expandedWidth : 0);
    if (isVisible())
        m_slide->start();
    else
        m_sidebar->setFixedWidth(shown ? AppSidebar::expandedWidth : 0);
}

void HomeLayout::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_announced) {
        m_announced = true;
        Q_EMIT frameShown();
    }
}

} // namespace hc
