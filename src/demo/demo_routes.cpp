#include "demo/demo_routes.h"

namespace hc::demo {

void registerDemoRoutes(DemoRoutes& routes) {
    registerAuthRoutes(routes);
    registerProfileRoutes(routes);
    registerPaymentCapabilityRoutes(routes);
    registerPrescriptionRoutes(routes);
    registerAddressListRoute(routes);
    registerPatientRoutes(routes);
    registerAddressRoutes(routes);
    registerTemplateRoutes(routes);
    registerMallRoutes(routes);
    registerOcrRoutes(routes);
    registerConstitutionRoutes(routes);
    registerAssistantRoutes(routes);
    registerPaymentRoutes(routes);
    registerRecordRoutes(routes);
}

} // namespace hc::demo
