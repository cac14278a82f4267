#pragma once

#include "core/build_settings.h"
#include "core/preference_store.h"
#include "core/request_layer.h"
#include "core/service_client.h"

#include <memory>

class QSettings;

namespace hc {

class AuthService;
class AuthStore;
class AddressService;
class AddressStore;
struct AssistantServices;
class Clock;
class DelegatePaymentService;
class DeliveryPackagingService;
class DraftRecovery;
class DraftStore;
class PaymentService;
class OrderService;
class PatientHandoff;
class PatientService;
class PrescriptionService;
class PriceMultiplierStore;
class ProfileService;
class ProfileStore;
class RecordsService;
class RecordsStore;
class RegionData;
class SecretStore;
class TemplateService;
class TemplatesStore;
class Transport;

// Owns the program's stores and services. There are no global singletons: the program builds one
// context at start, and each test builds its own.
class AppContext {
public:
    struct Parts {
        BuildSettings settings;
        std::unique_ptr<QSettings> preferenceFile;
        std::unique_ptr<SecretStore> secrets;
        std::unique_ptr<Transport> transport;
        const Clock* clock = nullptr; // the system clock when not given
        QString dataFolder;           // the program's data folder when not given
    };

    explicit AppContext(Parts parts);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    const BuildSettings& settings() const { return m_settings; }
    const Clock& clock() const { return *m_clock; }
    PreferenceStore& preferences() { return *m_preferences; }
    RequestLayer& requests() { return *m_requests; }
    ServiceClient& service() { return *m_service; }
    Transport& transport() { return *m_transport; }
    AuthService& authService() { return *m_authService; }
    AuthStore& auth() { return *m_auth; }
    ProfileService& profileService() { return *m_profileService; }
    ProfileStore& profile() { return *m_profile; }
    // The region table, shared by the whole run; obtaining it starts its load.
    RegionData& regions();
    AddressService& addressService() { return *m_addressService; }
    AddressStore& addressStore() { return *m_addressStore; }
    PrescriptionService& prescriptionService() { return *m_prescriptionService; }
    TemplateService& templateService() { return *m_templateService; }
    TemplatesStore& templates() { return *m_templates; }
    // The prescription draft store.
    DraftStore& prescription() { return *m_prescription; }
    // The unsent prescription kept on disk against a crash.
    DraftRecovery& draftRecovery() { return *m_draftRecovery; }
    PaymentService& paymentService() { return *m_paymentService; }
    DelegatePaymentService& delegatePaymentService() { return *m_delegatePaymentService; }
    RecordsService& recordsService() { return *m_recordsService; }
    OrderService& orderService() { return *m_orderService; }
    // The prescription records the doctor pages through.
    RecordsStore& records() { return *m_records; }
    PatientService& patientService() { return *m_patientService; }
    AssistantServices& assistant() { return *m_assistant; }
    // The patient row the list hands to the detail screen.
    PatientHandoff& patientHandoff() { return *m_patientHandoff; }
    // The doctor's price multiplier; the settings page's waiting change lives here.
    PriceMultiplierStore& priceMultiplier() { return *m_priceMultiplier; }

private:
    BuildSettings m_settings;
    const Clock* m_clock;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<Transport> m_transport;
    std::unique_ptr<RequestLayer> m_requests;
    std::unique_ptr<ServiceClient> m_service;
    std::unique_ptr<AuthService> m_authService;
    std::unique_ptr<AuthStore> m_auth;
    std::unique_ptr<ProfileService> m_profileService;
    std::unique_ptr<ProfileStore> m_profile;
    std::unique_ptr<RegionData> m_regions;
    std::unique_ptr<AddressService> m_addressService;
    std::unique_ptr<AddressStore> m_addressStore;
    std::unique_ptr<PrescriptionService> m_prescriptionService;
    std::unique_ptr<DeliveryPackagingService> m_packagingService;
    std::unique_ptr<TemplateService> m_templateService;
    std::unique_ptr<TemplatesStore> m_templates;
    std::unique_ptr<DraftStore> m_prescription;
    std::unique_ptr<DraftRecovery> m_draftRecovery;
    std::unique_ptr<PaymentService> m_paymentService;
    std::unique_ptr<DelegatePaymentService> m_delegatePaymentService;
    std::unique_ptr<RecordsService> m_recordsService;
    std::unique_ptr<OrderService> m_orderService;
    std::unique_ptr<RecordsStore> m_records;
    std::unique_ptr<PatientService> m_patientService;
    std::unique_ptr<PatientHandoff> m_patientHandoff;
    std::unique_ptr<PriceMultiplierStore> m_priceMultiplier;
    std::unique_ptr<AssistantServices> m_assistant;
};

} // namespace hc
