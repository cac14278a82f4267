#include "core/app_context.h"
#include "core/auth/auth_store.h"
#include "core/clock.h"
#include "core/demo/demo_transport.h"
#include "core/secret_store.h"
#include "frame/feedback.h"
#include "frame/router.h"
#include "frame/views/theme.h"
#include "frame/views/view_context.h"
#include "session/views/login_view.h"
#include "session/views/password_input.h"
#include "session/views/splash_view.h"
#include "shell/commands/shell_commands.h"
#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
using namespace hc;
int main(int argc, char** argv) {
    QApplication a(argc, argv);
    theme::apply(a);
    QTemporaryDir dir;
    AppContext::Parts parts;
    parts.settings = BuildSettings::current();
    parts.preferenceFile = PreferenceStore::openFile(dir.filePath(QStringLiteral("p.ini")));
    parts.transport = std::make_unique<demo::DemoTransport>(SystemClock::instance());
    AppContext app(std::move(parts));
    Router router; Feedback fb; ShellCommands cmds(false);
    ViewContext ctx{app, router, fb, cmds};
    {
        SplashView s(ctx, {}); s.resize(1280, 840); s.show(); QTest::qWait(100);
        s.grab().save(QStringLiteral("/tmp/shot_splash.png"));
    }
    LoginView l(ctx, {}); l.resize(1280, 840); l.show(); QTest::qWait(50);
    l.grab().save(QStringLiteral("/tmp/shot_login.png"));
    l.submit(); QTest::qWait(50);
    l.grab().save(QStringLiteral("/tmp/shot_login_err.png"));
    l.selectTab(LoginView::Tab::Password);
    l.phoneField()->setText(QStringLiteral("13800000000")); l.passwordField()->setText(QStringLiteral("123"));
    l.submit(); QTest::qWait(50);
    l.grab().save(QStringLiteral("/tmp/shot_login_pw.png"));
    return 0;
}
