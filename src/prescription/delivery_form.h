#pragma once

#include "prescription/patient_info.h"
#include "prescription/prescription_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace hc {

struct Address;

// The address dialog's fields as typed.
struct DeliveryFields {
    QString receiver;
    QString phone;
    QString province;
    QString city;
    QString district;
    QString detail;

    static DeliveryFields fromAddress(const std::optional<DeliveryAddress>& address);
    static DeliveryFields fromClinic(const ClinicInfo& clinic);
    static DeliveryFields fromSaved(const Address& address);
};

struct DeliveryFieldErrors {
    QString receiver;
    QString phone;
    QString detail;
    bool any() const { return !receiver.isEmpty() || !phone.isEmpty() || !detail.isEmpty(); }
};

// "送至患者": the patient's receiver and phone. The region and detail are emptied when they are a
// clinic's address or belonged to someone else, so a patient's parcel never goes to the clinic
// or another person's home unnoticed; `cleared` tells the dialog to say so.
struct PatientDelivery {
    DeliveryFields fields;
    bool cleared = false;
};
PatientDelivery deliverToPatient(const DeliveryFields& fields, const PatientInfo& patient,
                                 const QList<ClinicInfo>& clinics);

DeliveryFieldErrors checkDeliveryFields(const DeliveryFields& fields);
bool regionComplete(const DeliveryFields& fields);
// The address to set: the current one's id and default flag, the typed rest trimmed.
DeliveryAddress addressFromFields(const DeliveryFields& fields,
                                  const std::optional<DeliveryAddress>& current);

} // namespace hc
