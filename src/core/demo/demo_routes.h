#pragma once

namespace hc::demo {

class DemoRoutes;

// Every area's demo routes, registered in the order of the service's route table. An area adds
// its own `<area>_routes.cpp` (handlers) beside its sample data and one line to
// registerDemoRoutes().
void registerDemoRoutes(DemoRoutes& routes);

void registerAuthRoutes(DemoRoutes& routes);
void registerProfileRoutes(DemoRoutes& routes);
void registerPaymentCapabilityRoutes(DemoRoutes& routes);
void registerTemplateRoutes(DemoRoutes& routes);

} // namespace hc::demo
