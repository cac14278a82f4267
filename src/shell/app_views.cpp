#include "shell/app_views.h"

#include "clinic/views/order_detail_view.h"
#include "clinic/views/patients_view.h"
#include "clinic/views/records_view.h"
#include "frame/views/coming_soon_view.h"
#include "frame/views/view_registry.h"
#include "mall/views/mall_view.h"
#include "prescription/views/detail_editor_view.h"
#include "prescription/views/medicine_editor_view.h"
#include "prescription/views/prescription_templates_view.h"
#include "prescription/views/prescription_view.h"
#include "session/views/session_views.h"
#include "settings/views/address_management_view.h"
#include "settings/views/settings_views.h"
#include "workbench/views/ai_view.h"
#include "workbench/views/workbench_view.h"

namespace hc {

void registerAppViews(ViewRegistry& registry) {
    registry.setFallback(
        [](const ViewContext& context, const RouteLocation& location, QWidget* parent) -> QWidget* {
            return new ComingSoonView(context, location, parent);
        });
    // Each area adds its screens below, one line per area, e.g. registerSessionViews(registry).
    registerSessionViews(registry);
    registerAddressViews(registry);
    registerTemplateViews(registry);
    registerDetailEditorView(registry);
    registerMedicineEditorView(registry);
    registerPrescriptionView(registry);
    registerRecordsViews(registry);
    registerOrderDetailView(registry);
    registerSettingsViews(registry);
    registerAiViews(registry);
    registerPatientViews(registry);
    registerWorkbenchView(registry);
    registerMallView(registry);
}

} // namespace hc
