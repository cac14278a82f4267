#pragma once

#include "update/update_scheduler.h"
#include "update/update_service.h"
#include "update/update_store.h"

class QWidget;

namespace hc {

class AppActivity;
class AppContext;
class ShellCommands;
class UpdateDialog;

// The self-update as the running program uses it: the check and the store, the prompt over the
// root screen, and the timers that check at start, every interval, on network return and on focus.
class AppUpdate {
public:
    AppUpdate(AppContext& app, ShellCommands& commands, AppActivity& activity, QWidget* host);
    ~AppUpdate();

    void start();
    UpdateStore& store() { return m_store; }

private:
    UpdateService m_service;
    UpdateStore m_store;
    UpdateScheduler m_scheduler;
    UpdateDialog* m_dialog;
};

} // namespace hc
