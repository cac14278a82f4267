#include "settings/address_form.h"

namespace hc {

AddressForm AddressForm::fromRecord(const Address& address) {
    return {address.recipient_name, address.recipient_phone, address.province,
            address.city,           address.district,        address.detail_address,
            address.postal_code,    address.label(),         address.otherMembers};
}

std::optional<QString> AddressForm::firstProblem() const {
    if (recipientName.trimmed().isEmpty())
        return QStringLiteral("请输入收件人姓名");
    if (recipientPhone.trimmed().isEmpty())
        return QStringLiteral("请输入联系电话");
    if (province.isEmpty() || city.isEmpty() || district.isEmpty())
        return QStringLiteral("请选择完整的省市区信息");
    if (detailAddress.trimmed().isEmpty())
        return QStringLiteral("请输入详细地址");
    if (addressName.trimmed().isEmpty())
        return QStringLiteral("请输入地址名称");
    return std::nullopt;
}

Address AddressForm::toRecord() const {
    Address address;
    address.recipient_name = recipientName.trimmed();
    address.recipient_phone = recipientPhone.trimmed();
    address.province = province;
    address.city = city;
    address.district = district;
    address.detail_address = detailAddress.trimmed();
    address.postal_code = postalCode.trimmed();
    address.address_name = addressName.trimmed();
    address.address_type = 1;
    address.is_default = false;
    address.otherMembers = otherMembers;
    return address;
}

} // namespace hc
