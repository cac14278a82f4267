#pragma once

#include "prescription/prescription_records.h"
#include "prescription/views/form_style.h"
#include "settings/address_record.h"
#include "ui/base_modal.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class AddressService;
class ClinicService;
class DraftStore;
class Feedback;
class RegionData;
class RegionPicker;
class Spinner;
struct DeliveryFields;

// "选择收货地址": the doctor's saved addresses to fill the delivery from.
class SavedAddressPicker : public BaseModal {
    Q_OBJECT
public:
    explicit SavedAddressPicker(QWidget* host);
    void showLoading();
    void showAddresses(const QList<Address>& addresses);
    QList<QWidget*> entries() const { return m_entries; }
    bool loading() const;

Q_SIGNALS:
    void chosen(const hc::Address& address);

private:
    QStackedWidget* m_states;
    QVBoxLayout* m_list;
    QList<QWidget*> m_entries;
};

// "编辑收货信息": the delivery of this prescription, typed or filled from the patient, the clinic
// or a saved address. Saving sets the draft's address; the address book stays as it is.
class AddressDialog : public BaseModal {
    Q_OBJECT
public:
    static constexpr int width = 600;

    AddressDialog(DraftStore& store, ClinicService& clinics, AddressService& addresses,
                  RegionData& regions, Feedback& feedback, QWidget* host);

    void openForCurrent();
    void sendToPatient();
    void sendToClinic();
    void chooseSaved();
    void save();

    QLineEdit* receiverEdit() const { return m_receiver; }
    QLineEdit* phoneEdit() const { return m_phone; }
    QPlainTextEdit* detailEdit() const { return m_detail; }
    RegionPicker* regionPicker() const { return m_region; }
    QPushButton* patientButton() const { return m_toPatient; }
    QPushButton* clinicButton() const { return m_toClinic; }
    QPushButton* savedButton() const { return m_toSaved; }
    SavedAddressPicker* picker() const { return m_picker; }
    DeliveryFields fields() const;
    bool clinicLoading() const { return m_clinicLoading; }
    bool addressesLoading() const { return m_addressesLoading; }
    QString fieldErrors() const;

private:
    QCoro::Task<> loadClinic();
    QCoro::Task<> loadAddresses();
    void fill(const DeliveryFields& fields);
    void renderClinicButton();

    DraftStore& m_store;
    ClinicService& m_clinics;
    AddressService& m_addresses;
    Feedback& m_feedback;
    QLineEdit* m_receiver;
    QLineEdit* m_phone;
    RegionPicker* m_region;
    QPlainTextEdit* m_detail;
    FormField m_receiverField;
    FormField m_phoneField;
    FormField m_detailField;
    QPushButton* m_toPatient;
    QPushButton* m_toClinic;
    Spinner* m_clinicSpinner;
    QPushButton* m_toSaved;
    QPointer<SavedAddressPicker> m_picker;
    std::optional<ClinicInfo> m_clinic;
    QList<Address> m_saved;
    bool m_clinicLoading = false;
    bool m_addressesLoading = false;
    quint64 m_generation = 0;
};

} // namespace hc
