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
// gap in an error notice and, when all is there, hands the record on. It stays open with what was
// typed until its owner reports the record saved; while saving, "添加"/"保存" waits.
class AddressEditDialog : public BaseModal {
    Q_OBJECT
public:
    AddressEditDialog(RegionData& regions, Feedback& feedback, QWidget* host);

    void openForNew();
    void openForEdit(const Address& address);

    AddressForm form() const;
    // Each opening has its own number: a save that ends after the dialog was opened again
    // belongs to the earlier opening and touches nothing.
    int opening() const { return m_opening; }
    void setSaving(int opening, bool saving);
    // The save of that opening succeeded: the dialog closes.
    void saved(int opening);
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
    int m_opening = 0;
    QJsonObject m_otherMembers;
};

} // namespace hc
