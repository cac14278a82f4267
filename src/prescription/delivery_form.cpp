#include "prescription/delivery_form.h"

#include "core/formats.h"
#include "settings/address_record.h"

#include <QRegularExpression>

namespace hc {

namespace {

bool isClinicAddress(const DeliveryFields& fields, const ClinicInfo& clinic) {
    return fields.province == clinic.province && fields.city == clinic.city &&
           fields.district == clinic.district &&
           fields.detail.trimmed() == clinic.detailAddress.trimmed();
}

} // namespace

DeliveryFields DeliveryFields::fromAddress(const std::optional<DeliveryAddress>& address) {
    if (!address)
        return {};
    return {address->receiverName, address->phone,    address->province,
            address->city,         address->district, address->detailAddress};
}

DeliveryFields DeliveryFields::fromClinic(const ClinicInfo& clinic) {
    return {clinic.clinicName, clinic.phone,    clinic.province,
            clinic.city,       clinic.district, clinic.detailAddress};
}

DeliveryFields DeliveryFields::fromSaved(const Address& address) {
    return {address.recipient_name, address.recipient_phone, address.province,
            address.city,           address.district,        address.detail_address};
}

PatientDelivery deliverToPatient(const DeliveryFields& fields, const PatientInfo& patient,
                                 const QList<ClinicInfo>& clinics) {
    PatientDelivery result{fields, false};
    bool clinicAddress = false;
    if (!fields.detail.trimmed().isEmpty()) {
        for (const ClinicInfo& clinic : clinics)
            clinicAddress = clinicAddress || isClinicAddress(fields, clinic);
    }
    const bool someoneElse = fields.receiver.trimmed() != patient.name.trimmed() ||
                             fields.phone.trimmed() != patient.phone.trimmed();
    if (clinicAddress || someoneElse) {
        result.fields.province.clear();
        result.fields.city.clear();
        result.fields.district.clear();
        result.fields.detail.clear();
        result.cleared = true;
    }
    result.fields.receiver = patient.name;
    result.fields.phone = patient.phone;
    return result;
}

DeliveryFieldErrors checkDeliveryFields(const DeliveryFields& fields) {
    DeliveryFieldErrors errors;
    if (fields.receiver.trimmed().isEmpty())
        errors.receiver = QStringLiteral("请填写收货人");
    const QString phone = fields.phone.trimmed();
    if (phone.isEmpty())
        errors.phone = QStringLiteral("请填写手机号码");
    else if (!mobilePattern().match(phone).hasMatch())
        errors.phone = QStringLiteral("请输入正确的手机号码");
    if (fields.detail.trimmed().isEmpty())
        errors.detail = QStringLiteral("请输入详细地址");
    return errors;
}

bool regionComplete(const DeliveryFields& fields) {
    return !fields.province.isEmpty() && !fields.city.isEmpty() && !fields.district.isEmpty();
}

DeliveryAddress addressFromFields(const DeliveryFields& fields,
                                  const std::optional<DeliveryAddress>& current) {
    DeliveryAddress address;
    address.id = current ? current->id : 0;
    address.receiverName = fields.receiver.trimmed();
    address.phone = fields.phone.trimmed();
    address.province = fields.province;
    address.city = fields.city;
    address.district = fields.district;
    address.detailAddress = fields.detail.trimmed();
    address.isDefault = current ? current->isDefault : false;
    return address;
}

} // namespace hc
