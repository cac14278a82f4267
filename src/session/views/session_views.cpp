#include "session/views/session_views.h"

#include "frame/route_table.h"
#include "frame/views/view_registry.h"
#include "session/views/login_view.h"
#include "session/views/splash_view.h"

namespace hc {

void registerSessionViews(ViewRegistry& registry) {
    registry.add(routeNames::splash,
                 [](const ViewContext& context, const RouteLocation& location, QWidget* parent) {
                     return new SplashView(context, location, parent);
                 });
    registry.add(routeNames::login,
                 [](const ViewContext& context, const RouteLocation& location, QWidget* parent) {
                     return new LoginView(context, location, parent);
                 });
}

} // namespace hc
