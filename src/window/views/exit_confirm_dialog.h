#pragma once

#include "ui/base_modal.h"
#include "window/close_dialogs.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace hc {

// "确认退出", in the danger tone, warning about an unsent prescription draft when there is one.
class ExitConfirmDialog : public BaseModal {
    Q_OBJECT
public:
    explicit ExitConfirmDialog(QWidget* host);

    // Opens with "不再提示" unticked.
    void ask(bool hasDraft);
    QLabel* draftWarning() const { return m_draftWarning; }
    QCheckBox* dontAskBox() const { return m_dontAsk; }
    QPushButton* exitButton() const { return m_exit; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void answered(hc::ExitAnswer answer);

private:
    void answer(bool exit);

    QLabel* m_draftWarning;
    QCheckBox* m_dontAsk;
    QPushButton* m_cancel;
    QPushButton* m_exit;
};

} // namespace hc
