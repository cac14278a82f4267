#include "shell/app_update.h"

#include "app/app_context.h"
#include "update/views/update_dialog.h"
#include "window/app_activity.h"

namespace hc {

AppUpdate::AppUpdate(AppContext& app, ShellCommands& commands, AppActivity& activity, QWidget* host)
    : m_service(app.requests(), commands, app.settings(), UpdateService::installSupportedHere()),
      m_store(m_service, app.preferences(), app.clock(), platformId()),
      m_scheduler([store = &m_store] { (void)store->checkOnStartup(); }, app.clock()),
      m_dialog(new UpdateDialog(host, m_store, commands)) {
    QObject::connect(&activity, &AppActivity::activityChanged, &m_scheduler,
                     &UpdateScheduler::onFocusChanged);
}

AppUpdate::~AppUpdate() = default;

void AppUpdate::start() {
    m_scheduler.start();
}

} // namespace hc
