#include "frame/views/route_host.h"

#include "frame/views/view_registry.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedLayout>

namespace hc {

RouteHost::RouteHost(const ViewRegistry& registry, const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_context(context), m_stack(new QStackedLayout(this)) {
    m_stack->setContentsMargins(0, 0, 0, 0);
}

void RouteHost::showRoute(const RouteLocation& location) {
    if (!location.isValid())
        return;
    const bool keep = location.route->keepAlive;
    const QString key = keep ? location.name() : location.fullPath();
    if (m_current && key == m_currentKey)
        return;

    QWidget* previous = m_current;
    const bool previousKept = m_currentKept;
    QWidget* view = keep ? m_kept.value(key).data() : nullptr;
    if (!view) {
        view = m_registry.create(m_context, location, this);
        m_stack->addWidget(view);
        if (keep)
            m_kept.insert(key, view);
    }
    m_current = view;
    m_currentKey = key;
    m_currentKept = keep;
    m_stack->setCurrentWidget(view);
    fadeIn(view);
    if (previous && previous != view && !previousKept) {
        m_stack->removeWidget(previous);
        previous->deleteLater();
    }
    Q_EMIT viewChanged(view);
}

void RouteHost::clear() {
    while (m_stack->count() > 0) {
        QWidget* w = m_stack->widget(0);
        m_stack->removeWidget(w);
        w->deleteLater();
    }
    m_kept.clear();
    m_current = nullptr;
    m_currentKey.clear();
}

void RouteHost::fadeIn(QWidget* view) {
    // A short fade between screens; the effect is removed afterwards so painting stays cheap.
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(0.0);
    view->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(160);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QPointer<QWidget> target(view);
    connect(animation, &QPropertyAnimation::finished, view, [target] {
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    animation->start();
}

} // namespace hc
