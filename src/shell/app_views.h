#pragma once

namespace hc {

class ViewRegistry;

// Registers every area's screens with the route host. Routes without a screen of their own
// show the "coming soon" placeholder.
void registerAppViews(ViewRegistry& registry);

} // namespace hc
