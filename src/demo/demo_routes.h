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
void registerPrescriptionRoutes(DemoRoutes& routes);
// The stored signatures: two samples and every upload of the run; among the prescription routes.
void registerSignatureRoutes(DemoRoutes& routes);
// GET /addresses sits among the prescription routes, the rest after the patient routes.
void registerAddressListRoute(DemoRoutes& routes);
void registerAddressRoutes(DemoRoutes& routes);
void registerTemplateRoutes(DemoRoutes& routes);
void registerOcrRoutes(DemoRoutes& routes);
// The assistant's saved conversations (/ai-chat/*).
void registerAssistantRoutes(DemoRoutes& routes);
void registerPaymentRoutes(DemoRoutes& routes);
void registerRecordRoutes(DemoRoutes& routes);
// The patient register, built from the records' patients and a few more.
void registerPatientRoutes(DemoRoutes& routes);
// The points mall with its cash payments (/point-mall/*).
void registerMallRoutes(DemoRoutes& routes);
// The constitution assessments (/constitution/*).
void registerConstitutionRoutes(DemoRoutes& routes);

} // namespace hc::demo
