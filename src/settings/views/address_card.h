#pragma once

#include "settings/address_record.h"

#include <QFrame>

class QPushButton;
class QToolButton;

namespace hc {

// One saved address: its label, the default tag, recipient, full address, postal code and the
// actions. The default address's card is highlighted and offers no "设为默认".
class AddressCard : public QFrame {
    Q_OBJECT
public:
    explicit AddressCard(const Address& address, QWidget* parent = nullptr);

    QPushButton* setDefaultButton() const { return m_setDefault; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }

Q_SIGNALS:
    void setDefaultClicked();
    void editClicked();
    void deleteClicked();

private:
    QPushButton* m_setDefault = nullptr;
    QToolButton* m_edit;
    QToolButton* m_delete;
};

} // namespace hc
