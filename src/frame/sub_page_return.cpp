#include "frame/sub_page_return.h"

#include "frame/router.h"

namespace hc {

SubPageReturn::SubPageReturn(Router& router, QString section, std::function<void()> onReturn,
                             std::function<void()> onRevisit, QObject* parent)
    : QObject(parent), m_section(std::move(section)), m_onReturn(std::move(onReturn)),
      m_onRevisit(std::move(onRevisit)), m_router(router), m_createdAt(router.navigationCount()) {
    connect(&router, &Router::navigated, this,
            [this](const RouteLocation& to, const RouteLocation&) { onNavigated(to); });
}

void SubPageReturn::onNavigated(const RouteLocation& to) {
    if (m_router.navigationCount() <= m_createdAt || to.name() != m_section)
        return;
    if (m_router.leftNav() == m_section) {
        if (m_onReturn)
            m_onReturn();
    } else if (m_onRevisit) {
        m_onRevisit();
    }
}

} // namespace hc
