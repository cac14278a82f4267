#pragma once

#include "ui/base_modal.h"
#include "window/close_settings.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace hc {

class ChoiceCard;

// "关闭按钮行为" of the settings page: the close button's stored behaviour, with the exit
// confirmation, saved or reset to asking each time.
class CloseButtonDialog : public BaseModal {
    Q_OBJECT
public:
    CloseButtonDialog(CloseSettings& settings, QWidget* host);

    // Opens on the stored preference: its behaviour (the tray when none) and its flag.
    void openOnStored();

    ChoiceCard* trayChoice() const { return m_tray; }
    ChoiceCard* exitChoice() const { return m_exit; }
    QCheckBox* confirmBox() const { return m_confirm; }
    QLabel* unsetHint() const { return m_hint; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

Q_SIGNALS:
    // The preference was saved or reset.
    void preferenceChanged();

private:
    void select(CloseBehavior behavior);

    CloseSettings& m_settings;
    CloseBehavior m_selected = CloseBehavior::Tray;
    ChoiceCard* m_tray;
    ChoiceCard* m_exit;
    QCheckBox* m_confirm;
    QLabel* m_hint;
    QPushButton* m_reset;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace hc
