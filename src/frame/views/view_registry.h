#pragma once

#include "frame/router.h"

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace hc {

struct ViewContext;

// Builds the screen of each route. Each area registers its screens by route name; a route without
// a screen gets the fallback.
class ViewRegistry {
public:
    using Factory = std::function<QWidget*(const ViewContext& context,
                                           const RouteLocation& location, QWidget* parent)>;

    void add(const QString& routeName, Factory factory);
    bool has(const QString& routeName) const { return m_factories.contains(routeName); }
    void setFallback(Factory factory) { m_fallback = std::move(factory); }
    QWidget* create(const ViewContext& context, const RouteLocation& location,
                    QWidget* parent) const;

private:
    QHash<QString, Factory> m_factories;
    Factory m_fallback;
};

} // namespace hc
