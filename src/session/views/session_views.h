#pragma once

namespace hc {

class ViewRegistry;

// The splash and sign-in screens.
void registerSessionViews(ViewRegistry& registry);

} // namespace hc
