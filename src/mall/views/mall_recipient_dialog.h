#pragma once

#include "mall/point_mall_service.h"
#include "ui/base_modal.h"

#include <QCoroTask>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hc {

// "填写收货信息": who receives an order when the doctor has no default address.
class MallRecipientDialog : public BaseModal {
    Q_OBJECT
public:
    explicit MallRecipientDialog(QWidget* host);

    // Opens empty and waits: the three trimmed texts, or nothing when the doctor leaves.
    QCoro::Task<std::optional<MallRecipient>> run();

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QPlainTextEdit* addressField() const { return m_address; }
    QPushButton* confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void finished();

private:
    void confirm();

    QLineEdit* m_name;
    QLineEdit* m_phone;
    QPlainTextEdit* m_address;
    QPushButton* m_confirm;
    std::optional<MallRecipient> m_answer;
};

} // namespace hc
