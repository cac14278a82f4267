#include "settings/views/settings_views.h"

#include "frame/route_table.h"
#include "frame/views/view_registry.h"
#include "settings/views/change_password_view.h"
#include "settings/views/personal_info_view.h"
#include "settings/views/settings_view.h"

namespace hc {

void registerSettingsViews(ViewRegistry& registry) {
    registry.add(routeNames::settings,
                 [](const ViewContext& context, const RouteLocation&, QWidget* parent) {
                     return new SettingsView(context, parent);
                 });
    registry.add(routeNames::personalInfo,
                 [](const ViewContext& context, const RouteLocation&, QWidget* parent) {
                     return new PersonalInfoView(context, parent);
                 });
    registry.add(routeNames::changePassword,
                 [](const ViewContext& context, const RouteLocation&, QWidget* parent) {
                     return new ChangePasswordView(context, parent);
                 });
}

} // namespace hc
