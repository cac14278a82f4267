#include "app/app_context.h"

#include "clinic/delegate_payment_service.h"
#include "clinic/order_service.h"
#include "clinic/patient_handoff.h"
#include "clinic/patient_service.h"
#include "clinic/payment_service.h"
#include "clinic/records_service.h"
#include "clinic/records_store.h"
#include "core/auth/auth_service.h"
#include "core/auth/auth_store.h"
#include "core/clock.h"
#include "core/secret_store.h"
#include "core/transport.h"
#include "demo/demo_transport.h"
#include "prescription/delivery_packaging_service.h"
#include "prescription/draft_recovery.h"
#include "prescription/draft_store.h"
#include "prescription/prescription_service.h"
#include "prescription/template_service.h"
#include "prescription/templates_store.h"
#include "settings/address_service.h"
#include "settings/address_store.h"
#include "settings/price_multiplier_store.h"
#include "settings/profile_service.h"
#include "settings/profile_store.h"
#include "settings/region_data.h"
#include "workbench/assistant_services.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace hc {

AppContext::AppContext(Parts parts)
    : m_settings(std::move(parts.settings)),
      m_clock(parts.clock ? parts.clock : &SystemClock::instance()),
      m_secrets(parts.secrets ? std::move(parts.secrets) : std::make_unique<MemorySecretStore>()),
      m_preferences(std::make_unique<PreferenceStore>(std::move(parts.preferenceFile), *m_secrets)),
      m_transport(std::move(parts.transport)),
      m_requests(std::make_unique<RequestLayer>(*m_transport, *m_preferences, *m_clock,
                                                m_settings.apiBase, m_settings.demoMode)),
      m_service(std::make_unique<ServiceClient>(*m_requests)),
      m_authService(std::make_unique<AuthService>(*m_requests, *m_preferences, *m_clock)),
      m_auth(std::make_unique<AuthStore>(*m_authService, *m_service, *m_clock)),
      m_profileService(std::make_unique<ProfileService>(*m_service, *m_clock)),
      m_profile(std::make_unique<ProfileStore>(*m_profileService)),
      m_regions(std::make_unique<RegionData>()),
      m_addressService(std::make_unique<AddressService>(*m_requests)),
      m_addressStore(std::make_unique<AddressStore>(*m_addressService, *m_clock)),
      m_prescriptionService(std::make_unique<PrescriptionService>(*m_service, *m_regions)),
      m_packagingService(std::make_unique<DeliveryPackagingService>(*m_service)),
      m_templateService(std::make_unique<TemplateService>(*m_service)),
      m_templates(std::make_unique<TemplatesStore>(*m_templateService, *m_auth)),
      m_prescription(std::make_unique<DraftStore>(*m_prescriptionService, *m_packagingService,
                                                  *m_templateService, *m_auth, *m_clock)),
      m_draftRecovery(std::make_unique<DraftRecovery>(
          *m_prescription, *m_auth, *m_secrets, *m_clock,
          QDir(parts.dataFolder.isEmpty()
                   ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                   : parts.dataFolder)
              .filePath(QStringLiteral("drafts")),
          DraftRecovery::serviceOf(m_settings))),
      m_paymentService(std::make_unique<PaymentService>(*m_service)),
      m_delegatePaymentService(std::make_unique<DelegatePaymentService>(*m_service)),
      m_recordsService(std::make_unique<RecordsService>(*m_service, *m_clock)),
      m_orderService(std::make_unique<OrderService>(*m_service, *m_clock)),
      m_records(std::make_unique<RecordsStore>(*m_recordsService, *m_auth)),
      m_patientService(std::make_unique<PatientService>(*m_service)),
      m_patientHandoff(std::make_unique<PatientHandoff>()),
      m_priceMultiplier(std::make_unique<PriceMultiplierStore>(*m_authService, *m_auth)),
      m_assistant(std::make_unique<AssistantServices>(
          *m_requests, *m_templateService, *m_prescriptionService, *m_service, *m_clock)) {
    m_auth->onAccountChange(m_addressStore.get(),
                            [store = m_addressStore.get()] { store->clear(); });
    m_auth->onAccountChange(m_profile.get(), [store = m_profile.get()] { store->clear(); });
    m_auth->onAccountChange(m_patientHandoff.get(),
                            [handoff = m_patientHandoff.get()] { handoff->clear(); });
    if (auto* demo = dynamic_cast<demo::DemoTransport*>(m_transport.get()))
        demo->readSwitchesFrom(m_preferences.get());
}

AppContext::~AppContext() = default;

RegionData& AppContext::regions() {
    m_regions->start();
    return *m_regions;
}

} // namespace hc
