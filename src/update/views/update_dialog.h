#pragma once

#include "ui/base_modal.h"
#include "update/update_store.h"

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace hc {

class ShellCommands;
class UpdateStore;

// The update prompt: the modal frame without a close button, closed neither by the backdrop nor
// by Escape. It shows while the store wants it and has a version on offer, and mirrors the
// store's phase in its state line and footer.
class UpdateDialog : public BaseModal {
    Q_OBJECT
public:
    UpdateDialog(QWidget* host, UpdateStore& store, ShellCommands& commands);

private:
    void render();
    void renderProgress();
    void renderFooter(bool forced);
    void fitBody();
    QPushButton* addButton(const QString& objectName, bool primary);
    void hideLater();
    void skipVersion();
    void exitApplication();

    UpdateStore& m_store;
    ShellCommands& m_commands;
    QLabel* m_badge;
    QLabel* m_lead;
    QLabel* m_content;
    QLabel* m_state;
    QProgressBar* m_progress;
    QPushButton* m_ignore;
    QPushButton* m_later;
    QPushButton* m_exit;
    QPushButton* m_cancel;
    QPushButton* m_primary;
    std::optional<UpdateStatus> m_shownStatus; // what the open prompt was last laid out for
};

} // namespace hc
