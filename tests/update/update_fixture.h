#pragma once

// The update store on scripted replies and a scripted shell, shared by the store and prompt tests.

#include "core/async.h"
#include "shell/commands/shell_commands.h"
#include "support/test_context.h"
#include "update/update_service.h"
#include "update/update_store.h"

#include <QCoroSignal>

namespace hc::test {

using namespace Qt::Literals::StringLiterals;

inline const QString checkPath = u"/profile/check-version"_s;
inline const QString installerPath =
    u"/tmp/hechuan_doctor_update/hechuan_doctor_update_setup.exe"_s;

inline QJsonObject offer(qint64 versionCode, bool forced = false,
                         const QString& url = u"https://dl.service.test/setup.exe"_s) {
    return {{u"has_update"_s, true},
            {u"is_force_update"_s, forced},
            {u"latest_version"_s, u"8.1.24"_s},
            {u"version_code"_s, versionCode},
            {u"download_url"_s, url},
            {u"update_content"_s, u"修复处方打印问题"_s}};
}

inline const QJsonObject upToDate{{u"has_update"_s, false}};

// The shell's side of the update, scripted: the download waits until the test releases it or a
// cancellation arrives, as the real one does.
class FakeShell {
public:
    explicit FakeShell(ShellCommands& commands) : m_commands(commands) {
        commands.registerCommand(u"download_installer"_s,
                                 [this](QJsonObject args) { return download(std::move(args)); });
        commands.registerCommand(u"cancel_download"_s, [this](QJsonObject) { return cancel(); });
        commands.registerCommand(u"launch_installer"_s,
                                 [this](QJsonObject args) { return launch(std::move(args)); });
        commands.registerCommand(u"delete_installer"_s,
                                 [this](QJsonObject args) { return remove(std::move(args)); });
    }

    void progress(qint64 received, qint64 total) {
        Q_EMIT m_commands.updateProgress(received, total);
    }
    void finishDownload(CommandResult answer) {
        m_answer = std::move(answer);
        Q_EMIT m_release.fired();
    }

    QStringList downloads;
    int cancels = 0;
    QList<QJsonObject> launches;
    QStringList deletions;
    std::optional<QString> launchFailure;
    std::shared_ptr<Notifier> launchGate; // when set, the launch waits until it fires
    bool cancelEndsDownload = true;       // false: the download had already finished its last step

private:
    QCoro::Task<CommandResult> download(QJsonObject args) {
        downloads.append(args.value(u"url").toString());
        m_answer.reset();
        co_await nextEmission(&m_release, &Notifier::fired);
        co_return *m_answer;
    }
    QCoro::Task<CommandResult> cancel() {
        ++cancels;
        if (cancelEndsDownload)
            finishDownload(CommandResult::fail(u"CANCELLED"_s));
        co_return CommandResult::ok(QJsonValue::Null);
    }
    QCoro::Task<CommandResult> launch(QJsonObject args) {
        launches.append(args);
        if (launchGate)
            co_await nextEmission(launchGate.get(), &Notifier::fired);
        co_return launchFailure ? CommandResult::fail(*launchFailure)
                                : CommandResult::ok(QJsonValue::Null);
    }
    QCoro::Task<CommandResult> remove(QJsonObject args) {
        deletions.append(args.value(u"path").toString());
        co_return CommandResult::ok(QJsonValue::Null);
    }

    ShellCommands& m_commands;
    Notifier m_release;
    std::optional<CommandResult> m_answer;
};

// Everything one test needs: the context on scripted replies, the shell, service and store.
struct Fixture {
    explicit Fixture(bool installSupported = true)
        : shell(commands),
          service(ctx.app().requests(), commands, ctx.app().settings(), installSupported),
          store(service, ctx.preferences(), ctx.clock(), u"windows"_s) {}

    void reply(const QJsonObject& data) {
        ctx.transport().on("GET", checkPath, FakeTransport::envelope(data));
    }
    int checks() { return ctx.transport().count("GET", checkPath); }
    void wait(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }
    // An update on offer and its download under way.
    QCoro::Task<> startDownload(const QJsonObject& version) {
        reply(version);
        wait(store.checkOnStartup());
        return store.startUpdate();
    }

    TestContext ctx;
    ShellCommands commands;
    FakeShell shell;
    UpdateService service;
    UpdateStore store;
};

} // namespace hc::test
