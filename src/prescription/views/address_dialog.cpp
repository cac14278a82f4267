#include "prescription/views/address_dialog.h"

#include "core/feedback.h"
#include "prescription/clinic_service.h"
#include "prescription/delivery_form.h"
#include "prescription/draft_store.h"
#include "prescription/patient_form.h"
#include "settings/address_service.h"
#include "settings/views/region_picker.h"
#include "ui/activatable_row.h"
#include "ui/spinner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

QPushButton* quickButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* centred(QWidget* inner, QWidget* second = nullptr) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(10);
    column->addWidget(inner, 0, Qt::AlignHCenter);
    if (second)
        column->addWidget(second, 0, Qt::AlignHCenter);
    return box;
}

} // namespace

// ---- saved addresses -------------------------------------------------------------------------

SavedAddressPicker::SavedAddressPicker(QWidget* host)
    : BaseModal(host), m_states(new QStackedWidget), m_list(nullptr) {
    applyFormStyle(this);
    setTitle(QStringLiteral("选择收货地址"));
    setStackOrder(ModalLayer + 50); // above the address dialog it is chosen from
    auto* listBox = new QWidget;
    m_list = new QVBoxLayout(listBox);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    m_states->addWidget(centred(
        new Spinner(24), plainLabel(QStringLiteral("正在加载地址..."), QStringLiteral("rxMuted"))));
    m_states->addWidget(
        centred(plainLabel(QStringLiteral("暂无保存的地址"), QStringLiteral("rxMuted"))));
    m_states->addWidget(listBox);
    bodyLayout()->addWidget(m_states);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    footerLayout()->addWidget(cancel);
    setPanelWidth(520);
}

bool SavedAddressPicker::loading() const {
    return m_states->currentIndex() == 0;
}

void SavedAddressPicker::showLoading() {
    m_states->setCurrentIndex(0);
}

void SavedAddressPicker::showAddresses(const QList<Address>& addresses) {
    // Out of the list at once: a deferred delete waits for the event loop, and until then the
    // old rows would stand beside the new ones.
    for (QWidget* entry : std::as_const(m_entries)) {
        m_list->removeWidget(entry);
        entry->hide();
        entry->deleteLater();
    }
    m_entries.clear();
    m_states->setCurrentIndex(addresses.isEmpty() ? 1 : 2);
    for (const Address& address : addresses) {
        auto* entry = new ActivatableRow;
        entry->setObjectName(QStringLiteral("rxChoice"));
        entry->setAttribute(Qt::WA_StyledBackground);
        entry->setAccessibleName(address.recipient_name);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        if (address.is_default)
            head->addWidget(plainLabel(QStringLiteral("默认"), QStringLiteral("rxDefaultTag")));
        head->addWidget(plainLabel(address.recipient_name, QStringLiteral("rxPrimary")));
        head->addWidget(plainLabel(address.recipient_phone, QStringLiteral("rxLine")));
        head->addStretch(1);
        auto* full = plainLabel(address.fullAddress(), QStringLiteral("rxLine"));
        full->setWordWrap(true);
        auto* column = new QVBoxLayout(entry);
        column->setContentsMargins(14, 10, 14, 10);
        column->setSpacing(4);
        column->addLayout(head);
        column->addWidget(full);
        connect(entry, &ActivatableRow::triggered, this, [this, address] {
            closeModal();
            Q_EMIT chosen(address);
        });
        m_list->addWidget(entry);
        m_entries.append(entry);
    }
}

// ---- the delivery ----------------------------------------------------------------------------

AddressDialog::AddressDialog(DraftStore& store, ClinicService& clinics, AddressService& addresses,
                             RegionData& regions, Feedback& feedback, QWidget* host)
    : BaseModal(host), m_store(store), m_clinics(clinics), m_addresses(addresses),
      m_feedback(feedback), m_receiver(new QLineEdit), m_phone(new QLineEdit),
      m_region(new RegionPicker(regions)), m_detail(new QPlainTextEdit),
      m_toPatient(quickButton(QStringLiteral("送至患者"))),
      m_toClinic(quickButton(QStringLiteral("送至诊所"))), m_clinicSpinner(new Spinner(14)),
      m_toSaved(quickButton(QStringLiteral("选择地址"))) {
    applyFormStyle(this);
    setMaskClosable(false);
    setTitle(QStringLiteral("编辑收货信息"));
    setSubtitle(QStringLiteral("支持一键送至患者、诊所或选择已保存地址"));

    m_receiver->setPlaceholderText(QStringLiteral("请输入收货人姓名"));
    m_phone->setPlaceholderText(QStringLiteral("请输入手机号码"));
    connect(m_phone, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString kept = filterPhoneInput(typed);
        if (kept != typed)
            m_phone->setText(kept);
    });
    m_detail->setPlaceholderText(QStringLiteral("请输入详细地址（街道、门牌号等）"));
    m_detail->setTabChangesFocus(true);
    m_detail->setFixedHeight(m_detail->fontMetrics().lineSpacing() * 2 + 18);

    auto* quick = new QHBoxLayout;
    quick->setSpacing(8);
    quick->addWidget(m_toPatient);
    quick->addWidget(m_toClinic);
    quick->addWidget(m_clinicSpinner);
    quick->addWidget(m_toSaved);
    quick->addStretch(1);
    m_clinicSpinner->hide();
    connect(m_toPatient, &QPushButton::clicked, this, &AddressDialog::sendToPatient);
    connect(m_toClinic, &QPushButton::clicked, this, &AddressDialog::sendToClinic);
    connect(m_toSaved, &QPushButton::clicked, this, &AddressDialog::chooseSaved);

    m_receiverField = captionedField(QStringLiteral("收货人"), true, m_receiver);
    m_phoneField = captionedField(QStringLiteral("联系电话"), true, m_phone);
    m_detailField = captionedField(QStringLiteral("详细地址"), true, m_detail);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    grid->addWidget(m_receiverField.box, 0, 0);
    grid->addWidget(m_phoneField.box, 0, 1);
    grid->addWidget(captionedField(QStringLiteral("所在地区"), true, m_region).box, 1, 0, 1, 2);
    grid->addWidget(m_detailField.box, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    bodyLayout()->addLayout(quick);
    bodyLayout()->addSpacing(6);
    bodyLayout()->addLayout(grid);

    auto* cancel = new QPushButton(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    auto* saveButton = new QPushButton(QStringLiteral("保存"));
    saveButton->setProperty("variant", QStringLiteral("primary"));
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &AddressDialog::save);
    footerLayout()->addWidget(cancel);
    footerLayout()->addWidget(saveButton);
    setPanelWidth(width);
}

void AddressDialog::openForCurrent() {
    ++m_generation;
    fill(DeliveryFields::fromAddress(m_store.state().selectedAddress));
    for (const FormField& field : {m_receiverField, m_phoneField, m_detailField})
        showFieldError(field, QString());
    open();
    loadClinic();
    loadAddresses();
}

QCoro::Task<> AddressDialog::loadClinic() {
    QPointer<AddressDialog> self(this);
    const quint64 generation = m_generation;
    m_clinicLoading = true;
    renderClinicButton();
    const std::optional<ClinicInfo> clinic = co_await m_clinics.getClinicInfo();
    if (!self || generation != m_generation)
        co_return;
    m_clinic = clinic;
    m_clinicLoading = false;
    renderClinicButton();
}

QCoro::Task<> AddressDialog::loadAddresses() {
    QPointer<AddressDialog> self(this);
    const quint64 generation = m_generation;
    m_addressesLoading = true;
    if (m_picker)
        m_picker->showLoading();
    const Result<QList<Address>> loaded = co_await m_addresses.getUserAddresses();
    if (!self || generation != m_generation)
        co_return;
    m_saved = loaded ? loaded.value() : QList<Address>();
    m_addressesLoading = false;
    if (m_picker)
        m_picker->showAddresses(m_saved);
}

void AddressDialog::renderClinicButton() {
    m_toClinic->setEnabled(!m_clinicLoading);
    m_clinicSpinner->setVisible(m_clinicLoading);
}

DeliveryFields AddressDialog::fields() const {
    return {m_receiver->text(), m_phone->text(),      m_region->province(),
            m_region->city(),   m_region->district(), m_detail->toPlainText()};
}

void AddressDialog::fill(const DeliveryFields& fields) {
    m_receiver->setText(fields.receiver);
    m_phone->setText(fields.phone);
    m_region->setValue(fields.province, fields.city, fields.district);
    m_detail->setPlainText(fields.detail);
}

void AddressDialog::sendToPatient() {
    const auto& patient = m_store.state().patientInfo;
    if (!patient) {
        m_feedback.warning(QStringLiteral("请先填写患者信息"));
        return;
    }
    QList<ClinicInfo> clinics;
    if (m_clinic)
        clinics.append(*m_clinic);
    const PatientDelivery delivery = deliverToPatient(fields(), *patient, clinics);
    fill(delivery.fields);
    if (delivery.cleared)
        m_feedback.info(QStringLiteral("请填写或选择这位患者的收货地址"));
}

void AddressDialog::sendToClinic() {
    if (m_clinicLoading)
        return;
    if (!m_clinic) {
        m_feedback.warning(QStringLiteral("暂无诊所信息"));
        return;
    }
    fill(DeliveryFields::fromClinic(*m_clinic));
}

void AddressDialog::chooseSaved() {
    if (!m_picker) {
        m_picker = new SavedAddressPicker(parentWidget());
        connect(m_picker, &SavedAddressPicker::chosen, this,
                [this](const Address& address) { fill(DeliveryFields::fromSaved(address)); });
        connect(this, &QObject::destroyed, m_picker, &QObject::deleteLater);
    }
    if (m_addressesLoading)
        m_picker->showLoading();
    else
        m_picker->showAddresses(m_saved);
    m_picker->open();
}

QString AddressDialog::fieldErrors() const {
    QStringList errors;
    for (const FormField& field : {m_receiverField, m_phoneField, m_detailField}) {
        if (!field.error->isHidden())
            errors.append(field.error->text());
    }
    return errors.join(u'|');
}

void AddressDialog::save() {
    const DeliveryFields typed = fields();
    const DeliveryFieldErrors errors = checkDeliveryFields(typed);
    showFieldError(m_receiverField, errors.receiver);
    showFieldError(m_phoneField, errors.phone);
    showFieldError(m_detailField, errors.detail);
    if (errors.any())
        return;
    if (!regionComplete(typed)) {
        m_feedback.warning(QStringLiteral("请选择省市区"));
        return;
    }
    m_store.selectDeliveryAddress(addressFromFields(typed, m_store.state().selectedAddress));
    m_feedback.success(QStringLiteral("收货信息已保存"));
    closeModal();
}

} // namespace hc
