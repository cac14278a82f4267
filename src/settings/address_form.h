#pragma once

#include "settings/address_record.h"

#include <QString>

#include <optional>

namespace hc {

// What the add/edit dialog holds, checked and turned into the record that is sent.
struct AddressForm {
    QString recipientName;
    QString recipientPhone;
    QString province;
    QString city;
    QString district;
    QString detailAddress;
    QString postalCode;
    QString addressName;
    QJsonObject otherMembers; // of the record being edited, sent back unchanged

    // The fields an edit starts with; the name starts as the card's label.
    static AddressForm fromRecord(const Address& address);

    // The first missing entry in the order the dialog checks them, as the notice reads.
    std::optional<QString> firstProblem() const;
    // Texts trimmed, type 1 and not default: both new addresses and edits go out this way.
    Address toRecord() const;
};

} // namespace hc
