#pragma once

#include "prescription/delivery_packaging.h"
#include "ui/base_modal.h"

#include <QCoroTask>
#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace hc {

class DeliveryPackagingService;
class DraftStore;

// "选择包装方式": one packaging per order, the fee charged per order. It opens with the default
// alone and loads the list; choosing an entry sets the draft's packaging.
class PackagingDialog : public BaseModal {
    Q_OBJECT
public:
    PackagingDialog(DraftStore& store, DeliveryPackagingService& service, QWidget* host);

    void openForCurrent();
    QCoro::Task<> refresh();
    void choose(const DeliveryPackaging& packaging);

    bool loading() const { return m_loading; }
    QPushButton* refreshButton() const { return m_refresh; }
    QList<QWidget*> entries() const { return m_entries; }
    // The failure or changed-option line; empty when none shows.
    QString notice() const;

private:
    void render();

    DraftStore& m_store;
    DeliveryPackagingService& m_service;
    QPushButton* m_refresh;
    QLabel* m_notice;
    QVBoxLayout* m_list;
    QList<QWidget*> m_entries;
    QList<DeliveryPackaging> m_packagings;
    bool m_loading = false;
    bool m_failed = false;
    quint64 m_generation = 0;
};

} // namespace hc
