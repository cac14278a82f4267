#pragma once

namespace hc {

class ViewRegistry;

// Puts the settings page and its personal-information and password pages under their routes.
void registerSettingsViews(ViewRegistry& registry);

} // namespace hc
