#pragma once

#include "frame/router.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace hc {

class ViewRegistry;
struct ViewContext;

// Shows the screen of the current route. Kept-alive routes have one screen per route name that
// survives leaving it; every other screen is built afresh for each full address and dropped when
// the doctor leaves it.
class RouteHost : public QWidget {
    Q_OBJECT
public:
    RouteHost(const ViewRegistry& registry, const ViewContext& context, QWidget* parent = nullptr);

    void showRoute(const RouteLocation& location);
    QWidget* currentView() const { return m_current; }
    QWidget* cachedView(const QString& routeName) const { return m_kept.value(routeName); }
    // Drops every screen, kept-alive ones included.
    void clear();

Q_SIGNALS:
    void viewChanged(QWidget* view);

private:
    void fadeIn(QWidget* view);

    const ViewRegistry& m_registry;
    const ViewContext& m_context;
    QStackedLayout* m_stack;
    QHash<QString, QPointer<QWidget>> m_kept;
    QPointer<QWidget> m_current;
    QString m_currentKey;
    bool m_currentKept = false;
};

} // namespace hc
