#include "frame/views/view_registry.h"

#include <QWidget>

namespace hc {

void ViewRegistry::add(const QString& routeName, Factory factory) {
    m_factories.insert(routeName, std::move(factory));
}

QWidget* ViewRegistry::create(const ViewContext& context, const RouteLocation& location,
                              QWidget* parent) const {
    const auto it = m_factories.constFind(location.name());
    if (it != m_factories.constEnd())
        return (*it)(context, location, parent);
    if (m_fallback)
        return m_fallback(context, location, parent);
    return new QWidget(parent);
}

} // namespace hc
