#pragma once

#include "settings/address_form.h"
#include "ui/base_modal.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class Feedback;
class RegionData;
class RegionPicker;

// "新增地址" / "编辑地址": the fields of one address. It checks them in order, names the first
// gap in an error notice and, when all is there, closes and hands the record on.
class AddressEditDialog : public BaseModal {
    Q_OBJECT
public:
    AddressEditDialog(RegionData& regions, Feedback& feedback, QWidget* host);

    void openForNew();
    void openForEdit(const Address& address);

    AddressForm form() const;
    RegionPicker* regionPicker() const { return m_region; }
    QPushButton* confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void addRequested(const hc::Address& address);
    void editRequested(qint64 id, const hc::Address& address);

private:
    void fill(const AddressForm& form);
    void submit();

    Feedback& m_feedback;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    RegionPicker* m_region;
    QPlainTextEdit* m_detail;
    QLineEdit* m_postalCode;
    QLineEdit* m_label;
    QPushButton* m_confirm;
    std::optional<qint64> m_editing;
    QJsonObject m_otherMembers;
};

} // namespace hc
